#include "edit/restore_backup.h"

#include <utility>

#include "base/path.h"
#include "edit/save_replacement.h"
#include "savegame/validate.h"

namespace vorlitane {

namespace {

constexpr std::uint32_t newSaveMode = 0644;

}  // namespace

result<restoreResult> restoreBackup(const std::string& path, fileSystem& files, gameData& data, editMode mode) {
    auto savePath = resolveSave(path, files);
    if (!savePath) {
        return std::move(savePath).err();
    }
    auto lock = folderLock::take(files, folderOf(*savePath));
    if (!lock) {
        return std::move(lock).err();
    }
    auto backup = files.readFile(*savePath + backupSuffix);
    if (!backup) {
        return error::wrap("cannot read the backup", std::move(backup).err());
    }
    if (auto valid = validateSave(*backup, data); !valid) {
        return error::wrap("the backup is not a valid save", std::move(valid).err());
    }

    auto current = files.readFileAndInfo(*savePath);
    if (!current) {
        if (current.err().code() != errorCode::notFound) {
            return error::wrap("cannot open saved game", std::move(current).err());
        }
        // The save is gone: the backup brings it back.
        restoreResult restored{restoreOutcome::restored, *savePath, {}, std::move(*backup), false};
        if (mode == editMode::dryRun) {
            return restored;
        }
        if (auto written = replaceFile(files, *savePath, restored.after, newSaveMode); !written) {
            return error::wrap("could not replace save file", std::move(written).err());
        }
        restored.written = true;
        return restored;
    }
    const bool same = current->bytes == *backup;
    restoreResult restored{same ? restoreOutcome::alreadyTheBackup : restoreOutcome::restored, *savePath,
                           std::move(current->bytes), std::move(*backup), false};
    if (same) {
        return restored;
    }
    if (auto refused = refuseReadOnly(*savePath, current->info); !refused) {
        return std::move(refused).err();
    }
    if (mode == editMode::dryRun) {
        return restored;
    }
    if (auto replaced = replaceUnchangedSave(files, *savePath, current->info, restored.after); !replaced) {
        return std::move(replaced).err();
    }
    restored.written = true;
    return restored;
}

result<saveAndBackup> readSaveAndBackup(const std::string& path, fileSystem& files) {
    auto savePath = resolveSave(path, files);
    if (!savePath) {
        return std::move(savePath).err();
    }
    // Under the lock, so that no edit of this program falls between the reads.
    auto lock = folderLock::take(files, folderOf(*savePath));
    if (!lock) {
        return std::move(lock).err();
    }
    auto backup = files.readFile(*savePath + backupSuffix);
    if (!backup) {
        if (backup.err().code() == errorCode::notFound) {
            return error("no backup " + std::string(lastPathElement(*savePath)) + backupSuffix +
                         " to compare with: the save was never edited here");
        }
        return error::wrap("cannot read the backup", std::move(backup).err());
    }
    auto save = files.readFile(*savePath);
    if (!save) {
        return error::wrap("cannot open saved game", std::move(save).err());
    }
    return saveAndBackup{*savePath, std::move(*backup), std::move(*save)};
}

}  // namespace vorlitane
