#pragma once

#include <optional>
#include <ostream>

#include "cli/arguments.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"
#include "savegame/game_folder.h"

// The player's own game files named with --game-data, read and checked before
// a command touches anything else.
namespace vorlitane {

// For a pgsave that carries no game data of its own and was given none.
inline constexpr const char* noGameDataText =
    "pgsave: this pgsave carries no game data; give --game-data FOLDER with your game's folder, its CD or its DAT "
    "folder\n";

struct givenGameData {
    std::optional<gameFolder> folder;
    std::optional<gameData> data;  // over folder's files
};

// Reads the folder `command` names into `given`; nothing when it names none.
// False after a line on `err` saying why the folder cannot be used.
bool readGivenGameData(const pgsaveCommand& command, fileSystem& files, std::ostream& err, givenGameData& given);

}  // namespace vorlitane
