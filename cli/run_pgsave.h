#pragma once

// pgsave, the command-line tool, as a function of its arguments and two
// streams, so that tests run it in-process: main.cpp only converts the
// arguments and binds the system. The command line is read in arguments.h;
// each command's flow lives in its own file (save_commands.h lists those on
// saves, make_editor.h those on editors).

#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "savegame/game_data.h"

namespace vorlitane {

inline constexpr int exitSuccess = 0;
inline constexpr int exitSaveFailed = 1;  // a save, an editor or an output could not be read or written
// A wrong command line, a game folder without usable files, or, for a pgsave
// that carries no game data, a save whose game files are found nowhere beside
// it; then no save is touched.
inline constexpr int exitUsage = 2;

// What pgsave brings with it.
struct pgsaveSetup {
    fileSystem& files;
    gameData& builtinData;           // over the game files built into pgsave
    bool builtinIsStandIn = false;   // saves that fail validation then get a hint
    std::string builtinDescription;  // for --version
    std::string defaultEditor;       // make-editor's template without --from
    bool builtinCarriesData = true;  // false: info, edits and restores need --game-data
};

// The whole of pgsave but its entry point: `args` are the arguments after the
// program's name, already UTF-8. Results go to `out`, errors to `err`, one
// line each; returns the exit status.
int runPgsave(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const pgsaveSetup& setup);

}  // namespace vorlitane
