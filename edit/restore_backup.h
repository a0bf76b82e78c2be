#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "edit/edit_file.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"

// Undoing the editor's work: putting a save's one-time backup back over it,
// as an edit like the others (same lock, same checks, same safe
// replacement), and reading the save beside its backup for `pgsave diff`.
namespace vorlitane {

enum class restoreOutcome { restored, alreadyTheBackup };

struct restoreResult {
    restoreOutcome outcome = restoreOutcome::restored;
    // The save put back: `path` as given, or the file a link at `path` leads to.
    std::string savePath;
    std::vector<std::uint8_t> before;  // the save as it was; empty when it was missing
    std::vector<std::uint8_t> after;   // the backup's bytes
    bool written = false;
};

// Puts the one-time backup back: the save at `path` is replaced by the bytes
// of its ".bak" through a flushed temporary file, with the same guards as an
// edit, and the backup stays as it is. A backup that is missing or is no
// valid save under `data` changes nothing. With `expectedSave` given, a save
// whose bytes are no longer those (another program wrote it since they were
// shown) is refused with errorCode::changedSinceShown and kept.
result<restoreResult> restoreBackup(const std::string& path, fileSystem& files, gameData& data,
                                    editMode mode = editMode::write,
                                    std::optional<std::span<const std::uint8_t>> expectedSave = std::nullopt);

// The save and its backup as they are now, for a comparison; nothing is
// written. Fails when either cannot be read.
struct saveAndBackup {
    std::string savePath;  // as for restoreResult
    std::vector<std::uint8_t> backup;
    std::vector<std::uint8_t> save;
};
result<saveAndBackup> readSaveAndBackup(const std::string& path, fileSystem& files);

}  // namespace vorlitane
