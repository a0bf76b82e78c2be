#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "savegame/game_data.h"

namespace vorlitane {

inline constexpr int exitSuccess = 0;
inline constexpr int exitSaveFailed = 1;  // at least one save could not be read or edited
inline constexpr int exitUsage = 2;

// The whole of pgsave but its entry point: `args` are the arguments after the
// program's name, already UTF-8. Results go to `out`, errors to `err`, one
// line each; returns the exit status.
int runPgsave(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, fileSystem& files,
              gameData& data);

}  // namespace vorlitane
