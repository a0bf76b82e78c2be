#pragma once

#include <string>

#include "base/result.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"

namespace vorlitane {

enum class restoreOutcome { restored, alreadyTheBackup };

struct restoreResult {
    restoreOutcome outcome = restoreOutcome::restored;
    // The save put back: `path` as given, or the file a link at `path` leads to.
    std::string savePath;
};

// Puts the one-time backup back: the save at `path` is replaced by the bytes
// of its ".bak" through a flushed temporary file, with the same guards as an
// edit, and the backup stays as it is. A backup that is missing or is no
// valid save under `data` changes nothing.
result<restoreResult> restoreBackup(const std::string& path, fileSystem& files, gameData& data);

}  // namespace vorlitane
