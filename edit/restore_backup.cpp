#include "edit/restore_backup.h"

#include "edit/edit_file.h"
#include "savegame/validate.h"

namespace vorlitane {

namespace {

constexpr std::uint32_t newSaveMode = 0644;
constexpr std::uint32_t permissionBits = 0777;

}  // namespace

result<restoreOutcome> restoreBackup(const std::string& path, fileSystem& files, gameData& data) {
    auto backup = files.readFile(path + backupSuffix);
    if (!backup) {
        return error::wrap("cannot read the backup", std::move(backup).err());
    }
    if (auto valid = validateSave(*backup, data); !valid) {
        return error::wrap("the backup is not a valid save", std::move(valid).err());
    }

    // A save that is gone is brought back too; one that is there keeps its
    // permissions.
    std::uint32_t mode = newSaveMode;
    if (auto current = files.readFile(path)) {
        if (*current == *backup) {
            return restoreOutcome::alreadyTheBackup;
        }
        if (auto info = files.readInfo(path)) {
            mode = info->mode & permissionBits;
        }
    } else if (current.err().code() != errorCode::notFound) {
        return error::wrap("cannot open saved game", std::move(current).err());
    }
    if (auto replaced = replaceFile(files, path, *backup, mode); !replaced) {
        return error::wrap("could not replace save file", std::move(replaced).err());
    }
    return restoreOutcome::restored;
}

}  // namespace vorlitane
