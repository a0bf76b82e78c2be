#pragma once

// The one file-system interface every read and write of the program goes
// through (fileSystem), with what it hands back: open files, their identity
// and information, folder entries. The POSIX and Win32 implementations sit
// beside it; tests swap in one that fails or "crashes" at any step.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace vorlitane {

// An open file of a fileSystem; only meaningful to the fileSystem that made it.
struct fileHandle {
    std::intptr_t value = -1;
};

// Which file a name leads to: device and inode on POSIX, volume serial
// number and file index on Windows. Two names with equal identities name one
// file.
struct fileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;

    friend bool operator==(const fileIdentity&, const fileIdentity&) = default;
};

// Whether two identities are one file. A file system that gives no index (0)
// tells nothing: its files are never taken for one another.
inline bool sameFile(const fileIdentity& first, const fileIdentity& second) {
    return first.index != 0 && first == second;
}

struct fileInfo {
    // POSIX permission bits (and type bits where the platform has them). On
    // Windows the read-only attribute shows as a missing owner-write bit.
    std::uint32_t mode = 0;
    fileIdentity identity;
    std::uint64_t size = 0;
    // Last modification, in the platform's own unit (nanoseconds on POSIX,
    // 100 nanoseconds on Windows): only for comparing two readings.
    std::int64_t modified = 0;
    // Owner and group (POSIX user and group ids); 0 on Windows.
    std::uint32_t owner = 0;
    std::uint32_t group = 0;

    friend bool operator==(const fileInfo&, const fileInfo&) = default;
};

inline constexpr std::uint32_t fileTypeBits = 0170000;
inline constexpr std::uint32_t regularFileType = 0100000;
inline constexpr std::uint32_t folderType = 0040000;

// A saved game is a few tens of kilobytes and the game's data files less; 4
// MiB lies far above any of them, yet a device, a pipe or a huge file picked
// by mistake cannot fill the memory. Larger files are refused before reading.
inline constexpr std::uint64_t largestReadableFile = std::uint64_t{4} << 20;
// An editor .exe that make-editor copies: a release build is under 1 MiB, a
// debug build 6 to 7 MiB. Only such programs are read up to this bound.
inline constexpr std::uint64_t largestReadableProgram = std::uint64_t{64} << 20;

// The bytes of a whole file and the information of the file they came from,
// taken from the same open file: no other file can slip in between.
struct fileContents {
    std::vector<std::uint8_t> bytes;
    fileInfo info;
};

struct folderEntry {
    std::string name;
    bool isFolder = false;  // after following a link
};

struct temporaryFile {
    fileHandle handle;
    std::string path;
};

// Every file operation the editor needs, so that tests can swap in a file
// system that fails or "crashes" at any step. Errors carry the operation, the
// path and the system's own message; "does not exist" carries
// errorCode::notFound, a taken name errorCode::alreadyExists.
class fileSystem {
public:
    virtual ~fileSystem() = default;

    // Reads a whole regular file of at most `largest` bytes. Never waits for
    // a writer: anything but a regular file (a pipe, a device, a folder, a
    // socket) is refused before a byte is read.
    virtual result<fileContents> readFileUpTo(const std::string& path, std::uint64_t largest) = 0;
    // A file of at most largestReadableFile bytes: a save or a game file.
    result<fileContents> readFileAndInfo(const std::string& path) { return readFileUpTo(path, largestReadableFile); }
    // readFileUpTo into `bytes`, whose memory is used again where it is large
    // enough (its earlier contents are lost either way); gives the file's
    // information. An edit reads every save into the buffer of an earlier one.
    virtual result<fileInfo> readFileInto(const std::string& path, std::uint64_t largest,
                                          std::vector<std::uint8_t>& bytes) {
        auto contents = readFileUpTo(path, largest);
        if (!contents) {
            return std::move(contents).err();
        }
        bytes = std::move(contents->bytes);
        return contents->info;
    }
    // Whether `path` still leads to the file that `read` came from, holding
    // the same bytes. The system's file systems compare chunk by chunk as
    // they read, without a copy of the file.
    virtual result<bool> stillHolds(const std::string& path, const fileContents& read) {
        auto now = readFileAndInfo(path);
        if (!now) {
            return std::move(now).err();
        }
        return now->info.identity == read.info.identity && now->bytes == read.bytes;
    }
    // The bytes of readFileAndInfo alone.
    result<std::vector<std::uint8_t>> readFile(const std::string& path) {
        auto contents = readFileAndInfo(path);
        if (!contents) {
            return std::move(contents).err();
        }
        return std::move(contents->bytes);
    }
    // Follows symbolic links.
    virtual result<fileInfo> readInfo(const std::string& path) = 0;
    // The path of the file that `path` names once symbolic links are followed;
    // `path` itself, unchanged, when it names no link.
    virtual result<std::string> followLinks(const std::string& path) = 0;
    // The absolute path of the file or folder that `path` names, with every
    // link, "." and ".." and doubled separator resolved: where it really
    // lies. notSupported from a file system that cannot tell.
    virtual result<std::string> realPath(const std::string& path) {
        return error("resolve " + path + ": not supported here", errorCode::notSupported);
    }
    // Keeps other editors of this program out of `folder` until the handle is
    // closed. While another holds it, waits up to `wait` for it, then fails
    // with errorCode::busy. notSupported only where the file system has no
    // locks; any other failure is an error of its own.
    virtual result<fileHandle> lockFolder(const std::string& folder, std::chrono::milliseconds wait) = 0;
    // Write-only, new: fails with alreadyExists when anything has the name.
    virtual result<fileHandle> createExclusive(const std::string& path, std::uint32_t mode) = 0;
    // A new file named prefix + random + suffix in `folder`, read-write, mode 0600.
    virtual result<temporaryFile> createTemporary(const std::string& folder, const std::string& prefix,
                                                  const std::string& suffix) = 0;
    virtual result<void> setMode(fileHandle file, std::uint32_t mode) = 0;
    // Gives an open file the owner and group of fileInfo. Only a privileged
    // process may give a file away; others fail with accessDenied. Windows
    // keeps no such ids here: succeeds and changes nothing.
    virtual result<void> setOwner(fileHandle file, std::uint32_t owner, std::uint32_t group) = 0;
    virtual result<void> write(fileHandle file, std::span<const std::uint8_t> bytes) = 0;
    virtual result<void> flush(fileHandle file) = 0;
    virtual result<void> close(fileHandle file) = 0;
    // Replaces whatever is at `to`.
    virtual result<void> rename(const std::string& from, const std::string& to) = 0;
    // Moves `from` to `to` only if `to` is free (alreadyExists otherwise);
    // notSupported when the file system cannot do that atomically.
    virtual result<void> renameNoReplace(const std::string& from, const std::string& to) = 0;
    virtual result<void> remove(const std::string& path) = 0;
    // Makes what was created, renamed or removed in `folder` survive a power
    // loss: until then a crash may undo it, even after the file's own flush.
    virtual result<void> flushFolder(const std::string& folder) = 0;
    // The names in `folder` ("." and ".." left out), in no particular order.
    virtual result<std::vector<folderEntry>> listFolder(const std::string& folder) = 0;

protected:
    // readFileUpTo for a file system whose own way of reading is readFileInto.
    result<fileContents> readIntoNewBuffer(const std::string& path, std::uint64_t largest) {
        fileContents contents;
        auto info = readFileInto(path, largest, contents.bytes);
        if (!info) {
            return std::move(info).err();
        }
        contents.info = *info;
        return contents;
    }
};

// The real file system of the platform the program runs on.
fileSystem& systemFileSystem();

}  // namespace vorlitane
