#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "savegame/game_data.h"

namespace vorlitane {

inline constexpr int exitSuccess = 0;
inline constexpr int exitSaveFailed = 1;  // a save, an editor or an output could not be read or written
inline constexpr int exitUsage = 2;       // a wrong command line, or a game folder without usable files

// The editor that make-editor copies when --from is not given: the one beside
// pgsave in the release package. Its name says what it carries.
inline constexpr const char* releasedEditorName = "vorlitane-stand-in-data.exe";

// What pgsave brings with it.
struct pgsaveSetup {
    fileSystem& files;
    gameData& builtinData;           // over the game files built into pgsave
    bool builtinIsStandIn = false;   // saves that fail validation then get a hint
    std::string builtinDescription;  // for --version
    std::string defaultEditor;       // make-editor's template without --from
};

// The whole of pgsave but its entry point: `args` are the arguments after the
// program's name, already UTF-8. Results go to `out`, errors to `err`, one
// line each; returns the exit status.
int runPgsave(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const pgsaveSetup& setup);

}  // namespace vorlitane
