#pragma once

// Fresh names for the temporary files the program creates in a folder (a
// write renamed over its target once complete, the first run's probe of
// whether a folder takes new files): a random part, and the retry while a
// name is taken.

#include <functional>
#include <string>

#include "base/result.h"
#include "platform/file_system.h"

namespace vorlitane {

// 12 characters from [a-z0-9], drawn afresh on each call: about 62 bits, so a
// collision with a name left behind in the folder is rare but not impossible.
std::string randomNamePart();

// Creates folder/prefix + part + suffix with `create`, drawing a new part
// from `namePart` while the name is taken (up to 100 names). Any other
// failure, or the last collision, is returned as it came.
result<temporaryFile> createWithFreshName(const std::string& folder, const std::string& prefix,
                                          const std::string& suffix,
                                          const std::function<result<fileHandle>(const std::string&)>& create,
                                          const std::function<std::string()>& namePart = randomNamePart);

}  // namespace vorlitane
