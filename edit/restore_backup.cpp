#include "edit/restore_backup.h"

#include <utility>

#include "base/path.h"
#include "edit/save_replacement.h"
#include "savegame/validate.h"

namespace vorlitane {

namespace {

constexpr std::uint32_t newSaveMode = 0644;

}  // namespace

result<restoreResult> restoreBackup(const std::string& path, fileSystem& files, gameData& data) {
    auto savePath = resolveSave(path, files);
    if (!savePath) {
        return std::move(savePath).err();
    }
    auto lock = folderLock::take(files, folderOf(*savePath));
    if (!lock) {
        return std::move(lock).err();
    }
    auto backup = files.readFileAndInfo(*savePath + backupSuffix);
    if (!backup) {
        return error::wrap("cannot read the backup", std::move(backup).err());
    }
    if (auto valid = validateSave(backup->bytes, data); !valid) {
        return error::wrap("the backup is not a valid save", std::move(valid).err());
    }

    auto current = files.readFileAndInfo(*savePath);
    if (!current) {
        if (current.err().code() != errorCode::notFound) {
            return error::wrap("cannot open saved game", std::move(current).err());
        }
        // The save is gone: the backup brings it back, owned as the backup
        // is, unless a new save appeared meanwhile.
        if (auto written = replaceMissingSave(files, *savePath, backup->info, backup->bytes, newSaveMode); !written) {
            return std::move(written).err();
        }
        return restoreResult{restoreOutcome::restored, *savePath};
    }
    if (current->bytes == backup->bytes) {
        return restoreResult{restoreOutcome::alreadyTheBackup, *savePath};
    }
    if (auto refused = refuseReadOnly(*savePath, current->info); !refused) {
        return std::move(refused).err();
    }
    if (auto replaced = replaceUnchangedSave(files, *savePath, *current, backup->bytes); !replaced) {
        return std::move(replaced).err();
    }
    return restoreResult{restoreOutcome::restored, *savePath};
}

}  // namespace vorlitane
