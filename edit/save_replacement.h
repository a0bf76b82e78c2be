#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/file_system.h"

// The steps that every rewrite of a save shares (an edit, putting a backup
// back): which file a path leads to, the folder lock, and the replacement
// through the steps of the safe write (platform/safe_write.h) that happens
// only while the save is still the file that was read. edit/edit_file.cpp
// draws the files' life.
namespace vorlitane {

inline constexpr const char* backupSuffix = ".bak";

inline constexpr std::string_view noSaveSelectedText = "please select a saved game first";
// A save that another program rewrote after the player was shown it.
inline constexpr std::string_view changedSinceShownText =
    "the save was changed on disk since it was shown (by the game or another program); nothing was written";

// The file that the save's path leads to once links are followed (and, on
// Windows, the name as the system reads it); blank paths, play-by-email saves
// and backups (given or led to) are refused, a backup with errorCode::isBackup.
result<std::string> resolveSave(const std::string& path, fileSystem& files);

// A name ending in ".bak", in any case.
bool isBackupName(std::string_view path);

// How long an edit waits for another edit in the same folder to finish: a
// player running two commands at once sees both done, while a holder that
// hangs turns the next edit away before the player wonders.
inline constexpr std::chrono::milliseconds folderLockWait{3000};

// Keeps other edits of this program out of a folder while it lives.
class folderLock {
public:
    // Fails with errorCode::busy when another edit still holds the folder
    // after `wait`. Where the file system has no locks, the lock is empty and
    // the check before the rename is all there is; any other failure to lock
    // refuses the edit.
    static result<folderLock> take(fileSystem& files, const std::string& folder,
                                   std::chrono::milliseconds wait = folderLockWait);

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

// The file a save's path leads to, with its folder locked while this lives:
// how every rewrite of a save begins.
struct lockedSave {
    std::string path;
    folderLock lock;
};
result<lockedSave> resolveAndLock(const std::string& path, fileSystem& files);

// A backup name that leads to the save itself (a link to it, a hard link,
// another spelling of its name) would change with every edit and keep no
// original: refused, before anything is written.
result<void> refuseBackupThatIsTheSave(const std::string& backupPath, const fileInfo& backup, const fileInfo& save);

// Windows refuses to replace a read-only file; POSIX would. Refused alike,
// before anything is written.
result<void> refuseReadOnly(const std::string& savePath, const fileInfo& read);

// Replaces the save at `savePath` with `bytes` through a flushed temporary
// file in its folder, keeping its permissions and, where the process may, its
// owner and group, but only while it is still the file that was `read`, with
// the same bytes.
result<void> replaceUnchangedSave(fileSystem& files, const std::string& savePath, const fileContents& read,
                                  std::span<const std::uint8_t> bytes);

// Puts `bytes` at `savePath` where no save is, through a flushed temporary
// file, only while the name is still free. The new file gets `like`'s owner
// and group where the process may, and `mode`.
result<void> replaceMissingSave(fileSystem& files, const std::string& savePath, const fileInfo& like,
                                std::span<const std::uint8_t> bytes, std::uint32_t mode);

}  // namespace vorlitane
