/*
 * Puts bytes on disk, over an existing name or under a new one. Both writers create a file, give
 * it to a cleanupGuard and call writeFlushClose, so an early return removes what was created. The
 * folder flush comes last, once the name is in place.
 */
#include "platform/safe_write.h"

#include <utility>

#include "base/path.h"
#include "platform/safe_write_steps.h"

namespace vorlitane {

namespace {

constexpr std::uint32_t permissionBits = 0777;

}  // namespace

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
    // The handle must be closed by now: Windows refuses to rename a file that is open without
    // delete sharing.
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
    // Set up only after createExclusive succeeded, so a file that already existed is never
    // removed.
    cleanupGuard guard(files, path, *file);
    if (auto written = writeFlushClose(files, guard, *file, bytes); !written) {
        return written;
    }
    // Otherwise the guard would delete the finished file on return.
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
    // After release the guard has no handle to close, but it still removes the name if this close
    // fails.
    return files.close(guard.release());
}

void flushFolderOf(fileSystem& files, const std::string& path) { static_cast<void>(files.flushFolder(folderOf(path))); }

}  // namespace vorlitane
