#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "edit/edit_actions.h"
#include "edit/save_replacement.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"

// Editing a save on disk: editSave runs one of the seven actions, or any
// transform of the whole image (set, --units), on the file at a path, with
// the one-time backup, the folder lock, the check that the save did not
// change meanwhile and the replacement through a flushed temporary file. A
// dry run takes every step and refusal up to the backup and writes nothing.
// edit/edit_file.cpp draws the life of the files it touches.
namespace vorlitane {

// Any edit of a whole save image: validates `save` and returns an edited
// copy with its change count, as transformSave does for the seven actions.
using saveTransform = std::function<result<editedSave>(std::span<const std::uint8_t> save, gameData& data)>;

// A dry run goes through every check of a real one, the refusals included,
// and stops before the backup.
enum class editMode { write, dryRun };

// What a dry run does where the real run writes its first file: makes a
// temporary file in `folder` and removes it again, so that a folder that
// takes no new file (read-only, immutable, a share without write access) is
// refused as the real run would be, its failure wrapped in `context` when
// that is not empty. A file it cannot remove again is named.
result<void> checkFolderTakesNewFile(fileSystem& files, const std::string& folder, const std::string& context = "");

struct editOutcome {
    std::int64_t changes = 0;  // 0: nothing was written
    // The file edited: `path` as given, or the file a link at `path` leads to.
    std::string savePath;
    std::vector<std::uint8_t> before;  // the save as read
    std::vector<std::uint8_t> after;   // what was written, or would be
    bool written = false;

    editOutcome() = default;
    editOutcome(const editOutcome&) = default;
    editOutcome(editOutcome&&) = default;
    editOutcome& operator=(const editOutcome&) = default;
    editOutcome& operator=(editOutcome&&) = default;
    // Its two buffers are kept for the next edit (edit/save_buffers.h).
    ~editOutcome();
};

// Applies `action` to the save at `path`: makes the one-time backup and
// replaces the save through a flushed temporary file. A link is followed: the
// file it names is backed up and replaced beside itself, the link stays.
result<editOutcome> editSave(const std::string& path, editAction action, fileSystem& files = systemFileSystem(),
                             gameData& data = builtinGameData());

// editSave with any transform; in a dry run nothing at all is written.
result<editOutcome> editSave(const std::string& path, const saveTransform& transform, editMode mode,
                             fileSystem& files = systemFileSystem(), gameData& data = builtinGameData());

// editSave's change count alone; 0 means nothing was written.
result<std::int64_t> editFile(const std::string& path, editAction action, fileSystem& files = systemFileSystem(),
                              gameData& data = builtinGameData());

}  // namespace vorlitane
