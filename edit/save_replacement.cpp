#include "edit/save_replacement.h"

#include <utility>

#include "base/path.h"
#include "edit/replacement_steps.h"

namespace vorlitane {

namespace {

constexpr std::uint32_t ownerWrite = 0200;
constexpr std::uint32_t permissionBits = 0777;

// The file name starts with "PBM." in any case (PBM.SV1, pbm.sv0); PBMX.SV1
// and GAME.PBM are ordinary saves.
bool isPlayByEmailName(const std::string& path) { return upperCaseAscii(lastPathElement(path)).rfind("PBM.", 0) == 0; }

// Still the file that was read, and not written since.
bool sameFileUnchanged(const fileInfo& read, const fileInfo& now) {
    return read.identity == now.identity && read.size == now.size && read.modified == now.modified;
}

}  // namespace

result<std::string> resolveSave(const std::string& path, fileSystem& files) {
    if (trimWhiteSpace(path).empty()) {
        return error("please select a saved game first");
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
    return savePath;
}

result<folderLock> folderLock::take(fileSystem& files, const std::string& folder) {
    auto lock = files.lockFolder(folder);
    if (!lock && lock.err().code() == errorCode::busy) {
        return error("another edit of a save in this folder is under way; nothing was written", errorCode::busy);
    }
    return folderLock(files, lock ? std::optional<fileHandle>(*lock) : std::nullopt);
}

folderLock::folderLock(folderLock&& other) noexcept : files_(other.files_), lock_(other.lock_) { other.lock_.reset(); }

folderLock::~folderLock() {
    if (lock_) {
        static_cast<void>(files_.close(*lock_));
    }
}

result<void> refuseReadOnly(const std::string& savePath, const fileInfo& read) {
    if ((read.mode & ownerWrite) == 0) {
        return error::wrap("could not replace save file",
                           error("replace " + savePath + ": the file is read-only", errorCode::accessDenied));
    }
    return success();
}

result<void> replaceUnchangedSave(fileSystem& files, const std::string& savePath, const fileInfo& read,
                                  std::span<const std::uint8_t> bytes) {
    auto temporary = files.createTemporary(folderOf(savePath), temporaryPrefix, temporarySuffix);
    if (!temporary) {
        return std::move(temporary).err();
    }
    cleanupGuard guard(files, temporary->path, temporary->handle);
    // The replaced save keeps its permissions; failing to copy them is no
    // reason to refuse the edit.
    static_cast<void>(files.setMode(temporary->handle, read.mode & permissionBits));
    if (auto written = writeFlushClose(files, guard, temporary->handle, bytes); !written) {
        return written;
    }
    // The game, or another program, may have saved meanwhile: replacing that
    // would undo it.
    auto current = files.readInfo(savePath);
    if (!current) {
        return error::wrap("could not replace save file", std::move(current).err());
    }
    if (!sameFileUnchanged(read, *current)) {
        return error("the save changed while it was being edited; nothing was written");
    }
    if (auto replaced = files.rename(temporary->path, savePath); !replaced) {
        return error::wrap("could not replace save file", std::move(replaced).err());
    }
    flushFolderOf(files, savePath);
    return success();
}

result<void> replaceFile(fileSystem& files, const std::string& path, std::span<const std::uint8_t> bytes,
                         std::uint32_t mode) {
    auto temporary = files.createTemporary(folderOf(path), temporaryPrefix, temporarySuffix);
    if (!temporary) {
        return std::move(temporary).err();
    }
    cleanupGuard guard(files, temporary->path, temporary->handle);
    // A file system that keeps no permission bits refuses this; the file is
    // still worth having.
    static_cast<void>(files.setMode(temporary->handle, mode & permissionBits));
    if (auto written = writeFlushClose(files, guard, temporary->handle, bytes); !written) {
        return written;
    }
    if (auto replaced = files.rename(temporary->path, path); !replaced) {
        return replaced;
    }
    flushFolderOf(files, path);
    return success();
}

result<void> writeNewFile(fileSystem& files, const std::string& path, std::span<const std::uint8_t> bytes,
                          std::uint32_t mode) {
    auto file = files.createExclusive(path, mode);
    if (!file) {
        return std::move(file).err();
    }
    cleanupGuard guard(files, path, *file);
    if (auto written = writeFlushClose(files, guard, *file, bytes); !written) {
        return written;
    }
    guard.keep();
    flushFolderOf(files, path);
    return success();
}

result<void> writeFlushClose(fileSystem& files, cleanupGuard& guard, fileHandle file,
                             std::span<const std::uint8_t> bytes) {
    if (auto written = files.write(file, bytes); !written) {
        return std::move(written).err();
    }
    if (auto flushed = files.flush(file); !flushed) {
        return std::move(flushed).err();
    }
    return files.close(guard.release());
}

void flushFolderOf(fileSystem& files, const std::string& path) { static_cast<void>(files.flushFolder(folderOf(path))); }

}  // namespace vorlitane
