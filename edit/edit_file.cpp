// Life of the files that one editFile call touches.
//
//   The save P      A link at P is followed once; P below is the file it
//                   names. The folder is locked against other edits from
//                   before the read until after the rename. P is read whole
//                   once. Afterwards either as it was, or replaced whole by
//                   renaming a flushed and closed temporary file over it:
//                   never half-written, and only when P is still the file
//                   that was read (same identity, size and time).
//
//   The backup      P + ".bak", made by the first edit that changes P and
//                   never opened, compared or replaced afterwards:
//
//                     absent --temporary file written, flushed, closed-->
//                            --renameNoReplace--> complete backup
//                                            \--> name taken: left alone, error
//
//                   So it is absent or complete; a crash leaves at most a
//                   stale temporary file. A file system that cannot link gets
//                   the backup written in place by writeNewFile, which removes
//                   a partial file on failure (though not on a crash).
//
//   Temporary       ".vorlitane-<random>.tmp" in P's folder: one for the
//   files           backup, one for the new save. Each goes
//
//                     created (open, 0600) -> written -> flushed -> closed
//                       -> renamed to its final name
//
//                   and is owned by a cleanupGuard from its creation: on every
//                   way out it is closed if still open and its name removed
//                   (nothing is left under the name once it was renamed).
#include "edit/edit_file.h"

#include <optional>
#include <utility>
#include <vector>

#include "base/path.h"

namespace vorlitane {

namespace {

constexpr std::uint32_t ownerOnly = 0600;
constexpr std::uint32_t ownerWrite = 0200;
constexpr std::uint32_t permissionBits = 0777;

// The file name starts with "PBM." in any case (PBM.SV1, pbm.sv0); PBMX.SV1
// and GAME.PBM are ordinary saves.
bool isPlayByEmailName(const std::string& path) { return upperCaseAscii(lastPathElement(path)).rfind("PBM.", 0) == 0; }

// Still the file that was read, and not written since.
bool sameFileUnchanged(const fileInfo& read, const fileInfo& now) {
    return read.identity == now.identity && read.size == now.size && read.modified == now.modified;
}

// Releases the folder lock on every way out, after the guards of the
// temporary files have done their work.
class lockGuard {
public:
    lockGuard(fileSystem& files, std::optional<fileHandle> lock) : files_(files), lock_(lock) {}
    lockGuard(const lockGuard&) = delete;
    lockGuard& operator=(const lockGuard&) = delete;
    ~lockGuard() {
        if (lock_) {
            static_cast<void>(files_.close(*lock_));
        }
    }

private:
    fileSystem& files_;
    std::optional<fileHandle> lock_;
};

// Closes a file that is still open and removes its name when the scope ends,
// ignoring both outcomes: the error that made the caller leave is the one it
// reports.
class cleanupGuard {
public:
    cleanupGuard(fileSystem& files, std::string path, fileHandle handle)
        : files_(files), path_(std::move(path)), handle_(handle) {}
    cleanupGuard(const cleanupGuard&) = delete;
    cleanupGuard& operator=(const cleanupGuard&) = delete;
    ~cleanupGuard() {
        if (handle_) {
            static_cast<void>(files_.close(*handle_));
        }
        if (remove_) {
            static_cast<void>(files_.remove(path_));
        }
    }

    // The file is no longer open: a failed close must not be repeated.
    fileHandle release() {
        const fileHandle handle = *handle_;
        handle_.reset();
        return handle;
    }
    void keep() { remove_ = false; }

private:
    fileSystem& files_;
    std::string path_;
    std::optional<fileHandle> handle_;
    bool remove_ = true;
};

// Write, flush and close an open file; the guard closes it on a failure.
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

// Makes `backupPath` hold `original` in full, or leaves it absent: the bytes
// go to a temporary file that takes the name only if it is still free.
result<void> createBackup(fileSystem& files, const std::string& folder, const std::string& backupPath,
                          std::span<const std::uint8_t> original) {
    auto temporary = files.createTemporary(folder, temporaryPrefix, temporarySuffix);
    if (!temporary) {
        return std::move(temporary).err();
    }
    cleanupGuard guard(files, temporary->path, temporary->handle);
    // Temporary files start owner-only already; this only makes sure. A file
    // system that keeps no permission bits refuses it, and the backup is still
    // worth having.
    static_cast<void>(files.setMode(temporary->handle, ownerOnly));
    if (auto written = writeFlushClose(files, guard, temporary->handle, original); !written) {
        return written;
    }
    auto moved = files.renameNoReplace(temporary->path, backupPath);
    if (!moved && moved.err().code() == errorCode::notSupported) {
        return writeNewFile(files, backupPath, original, ownerOnly);
    }
    return moved;
}

}  // namespace

result<editOutcome> editSave(const std::string& path, editAction action, fileSystem& files, gameData& data) {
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
    const std::string folder = folderOf(*savePath);
    auto lock = files.lockFolder(folder);
    if (!lock && lock.err().code() == errorCode::busy) {
        return error("another edit of a save in this folder is under way; nothing was written", errorCode::busy);
    }
    // Without locks (some network shares) the check before the rename is all.
    const lockGuard heldLock(files, lock ? std::optional<fileHandle>(*lock) : std::nullopt);

    auto original = files.readFileAndInfo(*savePath);
    if (!original) {
        return error::wrap("cannot open saved game", std::move(original).err());
    }
    auto edited = transformSave(original->bytes, action, data);
    if (!edited) {
        return std::move(edited).err();
    }
    if (edited->changes == 0) {
        return editOutcome{0, *savePath};
    }
    // Windows refuses to replace a read-only file; POSIX would. Refused alike,
    // before anything is written.
    if ((original->info.mode & ownerWrite) == 0) {
        return error::wrap("could not replace save file",
                           error("replace " + *savePath + ": the file is read-only", errorCode::accessDenied));
    }

    const std::string backupPath = *savePath + backupSuffix;
    if (auto backupInfo = files.readInfo(backupPath); !backupInfo) {
        if (backupInfo.err().code() != errorCode::notFound) {
            return error::wrap("cannot check backup", std::move(backupInfo).err());
        }
        if (auto made = createBackup(files, folder, backupPath, original->bytes); !made) {
            return error::wrap("cannot create backup", std::move(made).err());
        }
    } else if ((backupInfo->mode & fileTypeBits) != regularFileType) {
        // A folder or a device under the backup's name holds no backup.
        return error::wrap("cannot check backup", error(backupPath + ": not a regular file"));
    }

    auto temporary = files.createTemporary(folder, temporaryPrefix, temporarySuffix);
    if (!temporary) {
        return std::move(temporary).err();
    }
    cleanupGuard guard(files, temporary->path, temporary->handle);
    // The replaced save keeps its permissions; failing to copy them is no
    // reason to refuse the edit.
    static_cast<void>(files.setMode(temporary->handle, original->info.mode & permissionBits));
    if (auto written = writeFlushClose(files, guard, temporary->handle, edited->bytes); !written) {
        return std::move(written).err();
    }
    // The game, or another program, may have saved meanwhile: replacing that
    // would undo it.
    auto current = files.readInfo(*savePath);
    if (!current) {
        return error::wrap("could not replace save file", std::move(current).err());
    }
    if (!sameFileUnchanged(original->info, *current)) {
        return error("the save changed while it was being edited; nothing was written");
    }
    if (auto replaced = files.rename(temporary->path, *savePath); !replaced) {
        return error::wrap("could not replace save file", std::move(replaced).err());
    }
    return editOutcome{edited->changes, *savePath};
}

result<std::int64_t> editFile(const std::string& path, editAction action, fileSystem& files, gameData& data) {
    auto outcome = editSave(path, action, files, data);
    if (!outcome) {
        return std::move(outcome).err();
    }
    return outcome->changes;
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
    return success();
}

}  // namespace vorlitane
