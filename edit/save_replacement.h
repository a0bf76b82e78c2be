#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"
#include "platform/file_system.h"

// The steps that every rewrite of a save shares (an edit, putting a backup
// back): which file a path leads to, the folder lock, and the replacement
// through a flushed temporary file that happens only while the save is still
// the file that was read. edit/edit_file.cpp draws the files' life.
namespace vorlitane {

inline constexpr const char* backupSuffix = ".bak";
inline constexpr const char* temporaryPrefix = ".vorlitane-";
inline constexpr const char* temporarySuffix = ".tmp";

// The file that the save's path leads to once links are followed; blank
// paths and play-by-email saves (given or linked to) are refused.
result<std::string> resolveSave(const std::string& path, fileSystem& files);

// Keeps other edits of this program out of a folder while it lives.
class folderLock {
public:
    // Fails with errorCode::busy while another edit holds the folder. Where
    // the file system has no locks, the lock is empty and the check before
    // the rename is all there is.
    static result<folderLock> take(fileSystem& files, const std::string& folder);

    folderLock(folderLock&& other) noexcept;
    folderLock(const folderLock&) = delete;
    folderLock& operator=(const folderLock&) = delete;
    folderLock& operator=(folderLock&&) = delete;
    ~folderLock();

private:
    folderLock(fileSystem& files, std::optional<fileHandle> lock) : files_(files), lock_(lock) {}

    fileSystem& files_;
    std::optional<fileHandle> lock_;
};

// Windows refuses to replace a read-only file; POSIX would. Refused alike,
// before anything is written.
result<void> refuseReadOnly(const std::string& savePath, const fileInfo& read);

// Replaces the save at `savePath` with `bytes` through a flushed temporary
// file in its folder, keeping its permissions, but only while it is still
// the file that `read` describes (same identity, size and time).
result<void> replaceUnchangedSave(fileSystem& files, const std::string& savePath, const fileInfo& read,
                                  std::span<const std::uint8_t> bytes);

// Replaces whatever is at `path` with `bytes` through a flushed temporary file
// in the same folder, so that `path` is the old file or the new one in full.
// `mode` is the new file's permission bits.
result<void> replaceFile(fileSystem& files, const std::string& path, std::span<const std::uint8_t> bytes,
                         std::uint32_t mode);

// Writes a file that must not exist yet; leaves no partial file behind.
result<void> writeNewFile(fileSystem& files, const std::string& path, std::span<const std::uint8_t> bytes,
                          std::uint32_t mode);

}  // namespace vorlitane
