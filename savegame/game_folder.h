#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "platform/file_system.h"
#include "savegame/file_set.h"

// A player's own copy of the game files, read from the game's folder, its
// CD or its DAT folder: what `pgsave --game-data` reads saves with and what
// make-editor and the first run pack into a made editor.
namespace vorlitane {

// The paths of the game files in a file set, in the order in which an editor
// carries them: "PANZEQUP.EQP", then "scenarios/GAME001.SCN" to
// "scenarios/GAME038.SCN".
std::vector<std::string> gameFilePaths();

struct gameFolder {
    std::string dataFolder;  // the folder the files were found in
    memoryFileSet files;     // under the paths of gameFilePaths()
};

// Reads a player's copy of the game files: from `folder` itself (the game's
// DAT folder), or from the DAT folder inside it (the game's folder, a CD's
// root); names in any letter case, scenario definitions also in a subfolder
// "scenarios". Checks every file as the editor will read it, and as the build
// checks a data folder (cmake/game_data.cmake), with the same words: the first
// fault ends the reading with the file and the fault.
result<gameFolder> readGameFolder(const std::string& folder, fileSystem& files);

}  // namespace vorlitane
