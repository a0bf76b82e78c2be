#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "edit/edit_actions.h"
#include "edit/save_replacement.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"

namespace vorlitane {

struct editOutcome {
    std::int64_t changes = 0;  // 0: nothing was written
    // The file edited: `path` as given, or the file a link at `path` leads to.
    std::string savePath;
};

// Applies `action` to the save at `path`: makes the one-time backup and
// replaces the save through a flushed temporary file. A link is followed: the
// file it names is backed up and replaced beside itself, the link stays.
result<editOutcome> editSave(const std::string& path, editAction action, fileSystem& files = systemFileSystem(),
                             gameData& data = builtinGameData());

// editSave's change count alone; 0 means nothing was written.
result<std::int64_t> editFile(const std::string& path, editAction action, fileSystem& files = systemFileSystem(),
                              gameData& data = builtinGameData());

}  // namespace vorlitane
