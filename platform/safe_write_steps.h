#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/file_system.h"

// The steps of the safe write (platform/safe_write.h), for a writer that
// needs a check of its own between them: the replacement of a save reads the
// save again before its rename. Other writers call replaceFile or
// writeNewFile.
namespace vorlitane {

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
                             std::span<const std::uint8_t> bytes);

// Makes the name `path` now has survive a power loss. The file is in place
// already: a file system that cannot flush a folder offers no more, and
// reporting a failure would deny what was done.
void flushFolderOf(fileSystem& files, const std::string& path);

}  // namespace vorlitane
