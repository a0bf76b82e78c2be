/*
 * Puts a save's backup back in its place, and reads the two together for comparison. restoreBackup
 * locks, reads and validates the backup, reads the save, and then refuses or goes on step by step;
 * the file is written only after the checks have passed. A save that is gone takes a separate path
 * from one that is there. playSinceBackup supplies the check that keeps progress made in the game
 * from being overwritten.
 */
#include "edit/restore_backup.h"

#include <algorithm>
#include <utility>

#include "base/path.h"
#include "edit/change_list.h"
#include "edit/save_replacement.h"
#include "savegame/validate.h"

namespace vorlitane {

namespace {

// Handed to replaceMissingSave, as there is no save left whose mode could be read. Octal: the
// owner reads and writes, others only read.
constexpr std::uint32_t newSaveMode = 0644;

}  // namespace

std::optional<std::string> playSinceBackup(std::span<const std::uint8_t> save, std::span<const std::uint8_t> backup,
                                           gameData& data) {
    // The backup goes first, so that in each change oldValue is the backup's and newValue the
    // save's.
    const auto list = listChanges(backup, save, data);
    if (!list) {
        // A failed comparison is returned as a reason like any other, so restoreBackup refuses
        // here too unless later play is allowed.
        return "the save is no longer comparable with its backup (" + list.err().text() + ")";
    }
    // The turn alone is a field the editor sets too (set turn=, Set Turn,
    // the reset); the game moving on also writes what no edit writes, such
    // as where the units stand.
    if (list->otherBytes == 0) {
        return std::nullopt;
    }
    // Stays empty unless the save's turn is the higher one. With turn 5 against 3 and 40 other
    // bytes, the text reads "the save is at turn 5, its backup at turn 3, and 40 other bytes
    // differ...".
    std::string lost;
    for (const fieldChange& change : list->changes) {
        if (change.field == "turn" && change.newValue > change.oldValue) {
            lost = "the save is at turn " + std::to_string(change.newValue) + ", its backup at turn " +
                   std::to_string(change.oldValue) + ", and ";
        }
    }
    return lost + std::to_string(list->otherBytes) + " other bytes differ, which no edit of this program writes";
}

result<restoreResult> restoreBackup(const std::string& path, fileSystem& files, gameData& data, editMode mode,
                                    laterPlay later, std::optional<std::span<const std::uint8_t>> expectedSave) {
    // `locked` has to live until the function returns, so that the reads, the checks and the
    // replacement all fall under one lock.
    const auto locked = resolveAndLock(path, files);
    if (!locked) {
        return locked.err();
    }
    const std::string& savePath = locked->path;
    auto backup = files.readFileAndInfo(savePath + backupSuffix);
    if (!backup) {
        return error::wrap("cannot read the backup", std::move(backup).err());
    }
    // Checked before the save is even read, so a damaged backup cannot replace anything.
    if (auto valid = validateSave(backup->bytes, data); !valid) {
        return error::wrap("the backup is not a valid save", std::move(valid).err());
    }

    // A failure is not reported yet: a save that is not found is a case to restore, which is
    // sorted out further down.
    auto current = files.readFileAndInfo(savePath);
    if (current) {
        if (auto refused = refuseBackupThatIsTheSave(savePath + backupSuffix, backup->info, current->info); !refused) {
            return std::move(refused).err();
        }
    }
    // Both images leave with the result once nothing needs them any more.
    const auto finish = [&](restoreOutcome outcome, bool written) {
        // Moves the bytes out of `current` and `backup`, so it may be called only once and as the
        // last step before returning.
        return restoreResult{outcome, savePath, current ? std::move(current->bytes) : std::vector<std::uint8_t>{},
                             std::move(backup->bytes), written};
    };
    // A save that could not be read counts as changed as well, since what the caller was shown is
    // no longer there. An empty `expectedSave` skips the check.
    if (expectedSave && !(current && std::equal(current->bytes.begin(), current->bytes.end(), expectedSave->begin(),
                                                expectedSave->end()))) {
        return error(std::string(changedSinceShownText), errorCode::changedSinceShown);
    }
    if (!current) {
        // Only a save that is not there may be created anew; one that exists but cannot be read is
        // left alone.
        if (current.err().code() != errorCode::notFound) {
            return error::wrap("cannot open saved game", std::move(current).err());
        }
        if (mode == editMode::dryRun) {
            if (auto takesNewFile = checkFolderTakesNewFile(files, folderOf(savePath)); !takesNewFile) {
                return std::move(takesNewFile).err();
            }
            return finish(restoreOutcome::restored, false);
        }
        // The save is gone: the backup brings it back, owned as the backup
        // is, unless a new save appeared meanwhile.
        if (auto written = replaceMissingSave(files, savePath, backup->info, backup->bytes, newSaveMode); !written) {
            return std::move(written).err();
        }
        return finish(restoreOutcome::restored, true);
    }
    // Comes before the checks on later play and read-only files, so that a save equal to its
    // backup is reported as such and not refused.
    if (current->bytes == backup->bytes) {
        return finish(restoreOutcome::alreadyTheBackup, false);
    }
    if (later == laterPlay::refuse) {
        if (const auto lost = playSinceBackup(current->bytes, backup->bytes, data)) {
            return error("restoring would throw away more than this program's edits: " + *lost +
                             " (the game saved over it since?)",
                         errorCode::laterPlay);
        }
    }
    // Stands before the dry run's exit, so that a dry run meets this refusal too.
    if (auto refused = refuseReadOnly(savePath, current->info); !refused) {
        return std::move(refused).err();
    }
    if (mode == editMode::dryRun) {
        if (auto takesNewFile = checkFolderTakesNewFile(files, folderOf(savePath)); !takesNewFile) {
            return std::move(takesNewFile).err();
        }
        return finish(restoreOutcome::restored, false);
    }
    // Passes on the save as read above, the state on which all the checks were made.
    if (auto replaced = replaceUnchangedSave(files, savePath, *current, backup->bytes); !replaced) {
        return std::move(replaced).err();
    }
    return finish(restoreOutcome::restored, true);
}

result<saveAndBackup> readSaveAndBackup(const std::string& path, fileSystem& files) {
    // Under the lock, so that no edit of this program falls between the reads.
    const auto locked = resolveAndLock(path, files);
    if (!locked) {
        return locked.err();
    }
    const std::string& savePath = locked->path;
    // Neither file is validated here; the caller gets the bytes as they are on disk.
    auto backup = files.readFile(savePath + backupSuffix);
    if (!backup) {
        // A backup that is not there gets a message of its own, apart from one that exists but
        // cannot be read.
        if (backup.err().code() == errorCode::notFound) {
            return error("no backup " + std::string(lastPathElement(savePath)) + backupSuffix +
                         " to compare with: the save was never edited here");
        }
        return error::wrap("cannot read the backup", std::move(backup).err());
    }
    auto save = files.readFile(savePath);
    if (!save) {
        return error::wrap("cannot open saved game", std::move(save).err());
    }
    return saveAndBackup{savePath, std::move(*backup), std::move(*save)};
}

}  // namespace vorlitane
