#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace vorlitane::testing {

// An in-memory fileSystem that can fail any single operation or "crash" after
// any operation, so that every way an edit can be cut short is tested without
// touching a disk.
//
// Crash model, kept simple on purpose:
//   - a file's contents become durable when it is flushed; a crash puts every
//     file back to the contents of its last flush (empty if never flushed);
//   - a folder's names (what create, rename and remove did in it) become
//     durable when the folder is flushed; a crash puts every name back to
//     where the last flush of its folder left it, so a file that was never
//     named in a flushed folder is gone;
//   - after a crash every operation fails until restart(), and no handle from
//     before the crash is valid any more.
//
// Windows rules (off by default) mirror what the program meets on Windows: a
// file without the owner-write bit is read-only and cannot be renamed over;
// an open file cannot be renamed, renamed over or removed. remove() behaves
// like the Win32 file system's: a read-only file is removed after its
// read-only attribute was cleared. Trailing dots and blanks of a name are
// trimmed ("GAME.SV1." is GAME.SV1), and followLinks gives the trimmed path.
class fakeFileSystem final : public fileSystem {
public:
    // Set up and inspect the files; none of these counts as an operation.
    void putFile(const std::string& path, std::vector<std::uint8_t> bytes, std::uint32_t mode = 0644);
    bool exists(const std::string& path) const;
    // What a reader sees now; nullopt when nothing has that name.
    std::optional<std::vector<std::uint8_t>> contents(const std::string& path) const;
    std::optional<std::uint32_t> modeOf(const std::string& path) const;
    // Owner and group of a file, as setOwner left them.
    void putOwner(const std::string& path, std::uint32_t owner, std::uint32_t group);
    std::optional<std::pair<std::uint32_t, std::uint32_t>> ownerOf(const std::string& path) const;
    // Another program rewriting the file in place so fast that the clock does
    // not move: same file, same time, new contents.
    void overwriteWithinOneTick(const std::string& path, std::vector<std::uint8_t> bytes);
    std::vector<std::string> paths() const;
    // Names that look like the editor's temporary files.
    std::vector<std::string> temporaryPaths() const;
    // Another program holding the file open, as it would under Windows rules.
    void holdOpen(const std::string& path);
    // Another program writing into the file in place: same file, new
    // contents and a new modification time.
    void overwrite(const std::string& path, std::vector<std::uint8_t> bytes);
    // A symbolic link: followLinks gives `target` for `path`, reads through
    // `path` see the target; renaming, linking and removing take the name
    // itself, as a link is only replaced as a whole.
    void putLink(const std::string& path, std::string target);
    // A second name of the file at `existing`: one file, two names.
    void putHardLink(const std::string& path, const std::string& existing);
    // Another editor of this program holding the lock of `folder`.
    void holdFolderLock(const std::string& folder);
    // Without locks lockFolder answers notSupported.
    void useLocks(bool on) { locks_ = on; }
    // How long the last lockFolder was willing to wait. A held lock is never
    // let go meanwhile: the fake answers busy at once.
    std::chrono::milliseconds lastLockWait() const { return lastLockWait_; }

    void useWindowsRules(bool on) { windowsRules_ = on; }
    // Without hard links renameNoReplace answers notSupported.
    void useHardLinks(bool on) { hardLinks_ = on; }
    // Writes past `bytes` in all files together fail like a full disk, after
    // writing what still fits.
    void limitCapacity(std::size_t bytes) { capacity_ = bytes; }

    // The n-th operation from now on (1 is the next) fails with `failure`
    // and changes nothing.
    void failOperation(std::size_t n, error failure);
    // Right after the n-th operation from now on, the machine goes down.
    void crashAfterOperation(std::size_t n);
    // Runs `meddle` just before the n-th operation from now on, as another
    // program acting between two steps would.
    void beforeOperation(std::size_t n, std::function<void()> meddle);
    bool crashed() const { return crashed_; }
    // Back up after a crash: the durable state, no open files.
    void restart();

    // Names of the operations since the last reset, in order ("readFile", ...).
    const std::vector<std::string>& operations() const { return operations_; }
    void resetOperations();
    // Uses of a handle that is not open (a double close, a write after close).
    int handleMisuses() const { return handleMisuses_; }
    std::size_t openFiles() const { return open_.size(); }

    // Logged as "readFile"; refuses files over `largest` bytes as the real
    // file systems do.
    result<fileContents> readFileUpTo(const std::string& path, std::uint64_t largest) override;
    result<fileInfo> readInfo(const std::string& path) override;
    result<std::string> followLinks(const std::string& path) override;
    result<fileHandle> lockFolder(const std::string& folder, std::chrono::milliseconds wait) override;
    result<fileHandle> createExclusive(const std::string& path, std::uint32_t mode) override;
    result<temporaryFile> createTemporary(const std::string& folder, const std::string& prefix,
                                          const std::string& suffix) override;
    result<void> setMode(fileHandle file, std::uint32_t mode) override;
    result<void> setOwner(fileHandle file, std::uint32_t owner, std::uint32_t group) override;
    result<void> write(fileHandle file, std::span<const std::uint8_t> bytes) override;
    result<void> flush(fileHandle file) override;
    result<void> close(fileHandle file) override;
    result<void> rename(const std::string& from, const std::string& to) override;
    result<void> renameNoReplace(const std::string& from, const std::string& to) override;
    result<void> remove(const std::string& path) override;
    result<void> flushFolder(const std::string& folder) override;
    // Folders are implied by the paths of the files in them.
    result<std::vector<folderEntry>> listFolder(const std::string& folder) override;

private:
    struct node {
        std::vector<std::uint8_t> content;  // what readers see
        std::vector<std::uint8_t> durable;  // what survives a crash
        std::uint32_t mode = 0644;
        std::uint32_t owner = 0;
        std::uint32_t group = 0;
        std::uint64_t index = 0;  // its identity
        std::int64_t modified = 0;
    };
    struct openFile {
        std::shared_ptr<node> file;
        bool writable = false;
    };

    template <class Operation>
    auto counted(const char* name, Operation&& operation) -> decltype(operation());

    std::string key(const std::string& path) const;
    std::shared_ptr<node> find(const std::string& path) const;
    bool isOpen(const std::shared_ptr<node>& file) const;
    bool isReadOnly(const std::shared_ptr<node>& file) const;
    openFile* handleOf(fileHandle file);
    std::size_t usedBytes() const;
    fileHandle open(std::shared_ptr<node> file, bool writable);
    std::shared_ptr<node> makeNode(std::vector<std::uint8_t> bytes, std::uint32_t mode);
    fileInfo infoOf(const node& file) const;
    result<void> move(const std::string& from, const std::string& to, bool replace);
    void crash();

    std::map<std::string, std::shared_ptr<node>> names_;
    std::map<std::string, std::shared_ptr<node>> durableNames_;  // what a crash leaves
    std::map<std::string, std::string> links_;
    std::map<std::intptr_t, std::string> lockedFolders_;  // by the handle that holds the lock
    std::uint64_t nextIndex_ = 1;
    std::int64_t clock_ = 1;
    bool locks_ = true;
    std::chrono::milliseconds lastLockWait_{0};
    std::map<std::intptr_t, openFile> open_;
    std::intptr_t nextHandle_ = 3;
    std::uint64_t nextTemporary_ = 1;

    bool windowsRules_ = false;
    bool hardLinks_ = true;
    std::optional<std::size_t> capacity_;

    std::vector<std::string> operations_;
    std::size_t counter_ = 0;
    std::optional<std::size_t> failAt_;
    std::optional<error> failure_;
    std::optional<std::size_t> crashAt_;
    std::optional<std::size_t> meddleAt_;
    std::function<void()> meddle_;
    bool crashed_ = false;
    int handleMisuses_ = 0;
};

}  // namespace vorlitane::testing
