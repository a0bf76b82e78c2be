#include "edit/restore_backup.h"

#include <algorithm>
#include <utility>

#include "base/path.h"
#include "edit/save_replacement.h"
#include "savegame/validate.h"

namespace vorlitane {

namespace {

constexpr std::uint32_t newSaveMode = 0644;

}  // namespace

result<restoreResult> restoreBackup(const std::string& path, fileSystem& files, gameData& data, editMode mode,
                                    std::optional<std::span<const std::uint8_t>> expectedSave) {
    const auto locked = resolveAndLock(path, files);
    if (!locked) {
        return locked.err();
    }
    const std::string& savePath = locked->path;
    auto backup = files.readFileAndInfo(savePath + backupSuffix);
    if (!backup) {
        return error::wrap("cannot read the backup", std::move(backup).err());
    }
    if (auto valid = validateSave(backup->bytes, data); !valid) {
        return error::wrap("the backup is not a valid save", std::move(valid).err());
    }

    auto current = files.readFileAndInfo(savePath);
    // Both images leave with the result once nothing needs them any more.
    const auto finish = [&](restoreOutcome outcome, bool written) {
        return restoreResult{outcome, savePath, current ? std::move(current->bytes) : std::vector<std::uint8_t>{},
                             std::move(backup->bytes), written};
    };
    if (expectedSave && !(current && std::equal(current->bytes.begin(), current->bytes.end(), expectedSave->begin(),
                                                expectedSave->end()))) {
        return error(std::string(changedSinceShownText), errorCode::changedSinceShown);
    }
    if (!current) {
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
    if (current->bytes == backup->bytes) {
        return finish(restoreOutcome::alreadyTheBackup, false);
    }
    if (auto refused = refuseReadOnly(savePath, current->info); !refused) {
        return std::move(refused).err();
    }
    if (mode == editMode::dryRun) {
        if (auto takesNewFile = checkFolderTakesNewFile(files, folderOf(savePath)); !takesNewFile) {
            return std::move(takesNewFile).err();
        }
        return finish(restoreOutcome::restored, false);
    }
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
    auto backup = files.readFile(savePath + backupSuffix);
    if (!backup) {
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
