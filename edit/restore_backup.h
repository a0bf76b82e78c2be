#pragma once

#include <string>

#include "base/result.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"

namespace vorlitane {

enum class restoreOutcome { restored, alreadyTheBackup };

// Puts the one-time backup back: the save at `path` is replaced by the bytes
// of `path` + ".bak" through a flushed temporary file, and the backup stays
// as it is. A backup that is missing or is no valid save changes nothing.
result<restoreOutcome> restoreBackup(const std::string& path, fileSystem& files, gameData& data);

}  // namespace vorlitane
