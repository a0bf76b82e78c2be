#include "edit/save_replacement.h"

#include <utility>

#include "base/path.h"
#include "platform/safe_write.h"
#include "platform/safe_write_steps.h"

namespace vorlitane {

namespace {

constexpr std::uint32_t ownerWrite = 0200;
constexpr std::uint32_t permissionBits = 0777;

// The file name starts with "PBM." in any case (PBM.SV1, pbm.sv0); PBMX.SV1
// and GAME.PBM are ordinary saves.
bool isPlayByEmailName(const std::string& path) { return upperCaseAscii(lastPathElement(path)).rfind("PBM.", 0) == 0; }

const char* const changedMeanwhileText = "the save changed while it was being edited; nothing was written";

}  // namespace

bool isBackupName(std::string_view path) {
    // Each part between colons is judged: on Windows "C:GAME.SV1.bak" is the
    // backup in drive C's current folder, and "GAME.SV1.bak::$DATA" its
    // contents.
    std::string_view rest = lastPathElement(path);
    for (;;) {
        const auto colon = rest.find(':');
        const std::string part = upperCaseAscii(rest.substr(0, colon));
        if (part.size() >= 4 && part.compare(part.size() - 4, 4, ".BAK") == 0) {
            return true;
        }
        if (colon == std::string_view::npos) {
            return false;
        }
        rest.remove_prefix(colon + 1);
    }
}

result<std::string> resolveSave(const std::string& path, fileSystem& files) {
    if (trimWhiteSpace(path).empty()) {
        return error(std::string(noSaveSelectedText));
    }
    if (isPlayByEmailName(path)) {
        return error("play-by-email files are not supported");
    }
    auto savePath = files.followLinks(path);
    if (!savePath) {
        return error::wrap("cannot open saved game", std::move(savePath).err());
    }
    if (isPlayByEmailName(*savePath)) {
        return error("play-by-email files are not supported");
    }
    // The backup keeps the save as it was at its first edit: editing it, or
    // putting a backup of it over it, would lose that for good. Both the name
    // given and the file it opens are judged, so that no link and no other
    // spelling (Windows trims "GAME.SV1.bak." to the backup; its short name
    // ends in .BAK too) reaches it. Any ".bak" counts, whether or not its save
    // still lies beside it: the game names no save so, and the backup of a
    // save since deleted is still the only original.
    if (isBackupName(path) || isBackupName(*savePath)) {
        return error("a backup (.bak) is never edited; edit the save beside it", errorCode::isBackup);
    }
    return savePath;
}

result<folderLock> folderLock::take(fileSystem& files, const std::string& folder, std::chrono::milliseconds wait) {
    auto lock = files.lockFolder(folder, wait);
    if (lock) {
        return folderLock(files, *lock);
    }
    switch (lock.err().code()) {
    case errorCode::busy:
        return error("another edit of a save in this folder is under way; nothing was written", errorCode::busy);
    case errorCode::notSupported:
        return folderLock(files, std::nullopt);
    default:
        // A lock that merely failed (a folder that cannot be opened, a lock
        // service that is down) could hide another edit under way.
        return error::wrap("cannot lock the save's folder", std::move(lock).err());
    }
}

folderLock::folderLock(folderLock&& other) noexcept : files_(other.files_), lock_(other.lock_) { other.lock_.reset(); }

folderLock::~folderLock() {
    if (lock_) {
        static_cast<void>(files_.close(*lock_));
    }
}

result<lockedSave> resolveAndLock(const std::string& path, fileSystem& files) {
    auto savePath = resolveSave(path, files);
    if (!savePath) {
        return std::move(savePath).err();
    }
    auto lock = folderLock::take(files, folderOf(*savePath));
    if (!lock) {
        return std::move(lock).err();
    }
    return lockedSave{std::move(*savePath), std::move(*lock)};
}

result<void> refuseBackupThatIsTheSave(const std::string& backupPath, const fileInfo& backup, const fileInfo& save) {
    if (sameFile(backup.identity, save.identity)) {
        return error("the backup " + backupPath +
                     " is the save itself under another name (a link to it?), so it cannot keep the original; "
                     "nothing was written");
    }
    return success();
}

result<void> refuseReadOnly(const std::string& savePath, const fileInfo& read) {
    if ((read.mode & ownerWrite) == 0) {
        return error::wrap("could not replace save file",
                           error("replace " + savePath + ": the file is read-only", errorCode::accessDenied));
    }
    return success();
}

result<void> replaceUnchangedSave(fileSystem& files, const std::string& savePath, const fileContents& read,
                                  std::span<const std::uint8_t> bytes) {
    auto temporary = files.createTemporary(folderOf(savePath), temporaryPrefix, temporarySuffix);
    if (!temporary) {
        return std::move(temporary).err();
    }
    cleanupGuard guard(files, temporary->path, temporary->handle);
    // The replaced save keeps its owner (a save edited by an administrator
    // stays the player's) and its permissions, the owner first since a change
    // of owner may clear mode bits. Failing to copy either is no reason to
    // refuse the edit.
    static_cast<void>(files.setOwner(temporary->handle, read.info.owner, read.info.group));
    static_cast<void>(files.setMode(temporary->handle, read.info.mode & permissionBits));
    if (auto written = writeFlushClose(files, guard, temporary->handle, bytes); !written) {
        return written;
    }
    // The game, or another program, may have saved meanwhile: replacing that
    // would undo it. The bytes themselves are compared: a rewrite of the same
    // size within one tick of the file system's clock (two seconds on FAT)
    // leaves size and time as they were.
    auto unchanged = files.stillHolds(savePath, read);
    if (!unchanged) {
        return error::wrap("could not replace save file", std::move(unchanged).err());
    }
    if (!*unchanged) {
        return error(changedMeanwhileText);
    }
    if (auto replaced = files.rename(temporary->path, savePath); !replaced) {
        return error::wrap("could not replace save file", std::move(replaced).err());
    }
    flushFolderOf(files, savePath);
    return success();
}

result<void> replaceMissingSave(fileSystem& files, const std::string& savePath, const fileInfo& like,
                                std::span<const std::uint8_t> bytes, std::uint32_t mode) {
    auto temporary = files.createTemporary(folderOf(savePath), temporaryPrefix, temporarySuffix);
    if (!temporary) {
        return std::move(temporary).err();
    }
    cleanupGuard guard(files, temporary->path, temporary->handle);
    static_cast<void>(files.setOwner(temporary->handle, like.owner, like.group));
    static_cast<void>(files.setMode(temporary->handle, mode & permissionBits));
    if (auto written = writeFlushClose(files, guard, temporary->handle, bytes); !written) {
        return written;
    }
    // A save that appeared meanwhile (the game saved) is not replaced.
    auto moved = files.renameNoReplace(temporary->path, savePath);
    if (moved) {
        flushFolderOf(files, savePath);
        return success();
    }
    if (moved.err().code() == errorCode::alreadyExists) {
        return error(changedMeanwhileText);
    }
    if (moved.err().code() != errorCode::notSupported) {
        return error::wrap("could not replace save file", std::move(moved).err());
    }
    // Without hard links the name can only be checked just before the rename.
    if (auto appeared = files.readInfo(savePath); appeared || appeared.err().code() != errorCode::notFound) {
        return appeared ? error(changedMeanwhileText)
                        : error::wrap("could not replace save file", std::move(appeared).err());
    }
    if (auto replaced = files.rename(temporary->path, savePath); !replaced) {
        return error::wrap("could not replace save file", std::move(replaced).err());
    }
    flushFolderOf(files, savePath);
    return success();
}

}  // namespace vorlitane
