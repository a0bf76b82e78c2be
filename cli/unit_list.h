#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vorlitane {

// Reads the slots of --units: numbers and ascending ranges, separated by
// commas ("1,3,81-84"), each 1 to 172. Returns them ascending, each once; a
// malformed list is a usage error that quotes the bad part.
result<std::vector<std::int64_t>> parseUnitList(std::string_view text);

// A whole decimal number of at most nine digits and nothing else.
bool parseSmallNumber(std::string_view text, std::int64_t& number);

}  // namespace vorlitane
