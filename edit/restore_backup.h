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

// Restoring and comparing a save with its one-time backup. The backup is the
// save as it was before the first edit, so putting it back can undo far more
// than this program did: play since then is only thrown away when asked for.
enum class restoreOutcome { restored, alreadyTheBackup };

// Whether a restore may throw away what the game itself saved since the backup.
enum class laterPlay { refuse, discard };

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
// valid save under `data` changes nothing. A save with play since the backup
// (playSinceBackup) is refused with errorCode::laterPlay unless `later` is
// discard; a dry run refuses it alike. With `expectedSave` given, a save
// whose bytes are no longer those (another program wrote it since they were
// shown) is refused with errorCode::changedSinceShown and kept.
result<restoreResult> restoreBackup(const std::string& path, fileSystem& files, gameData& data,
                                    editMode mode = editMode::write, laterPlay later = laterPlay::refuse,
                                    std::optional<std::span<const std::uint8_t>> expectedSave = std::nullopt);
// What putting `backup` over `save` would throw away besides this program's
// own edits, in a phrase ("the save is at turn 15, its backup at turn 4, and
// 212 other bytes differ, ..."), or nothing. Play is what differs beyond the
// editor's own fields: bytes no edit writes (as listChanges counts them), or
// a save that is no longer the same game. A turn that differs by itself is
// the editor's (an edit sets any turn); beside other bytes, a later one is
// named. A window asks with it before it restores.
std::optional<std::string> playSinceBackup(std::span<const std::uint8_t> save, std::span<const std::uint8_t> backup,
                                           gameData& data);

// The save and its backup as they are now, for a comparison; nothing is
// written. Fails when either cannot be read.
struct saveAndBackup {
    std::string savePath;  // as for restoreResult
    std::vector<std::uint8_t> backup;
    std::vector<std::uint8_t> save;
};
result<saveAndBackup> readSaveAndBackup(const std::string& path, fileSystem& files);

}  // namespace vorlitane
