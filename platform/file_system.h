#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace vorlitane {

// An open file of a fileSystem; only meaningful to the fileSystem that made it.
struct fileHandle {
    std::intptr_t value = -1;
};

struct fileInfo {
    // POSIX permission bits (and type bits where the platform has them). On
    // Windows the read-only attribute shows as a missing owner-write bit.
    std::uint32_t mode = 0;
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

    virtual result<std::vector<std::uint8_t>> readFile(const std::string& path) = 0;
    virtual result<fileInfo> readInfo(const std::string& path) = 0;
    // Write-only, new: fails with alreadyExists when anything has the name.
    virtual result<fileHandle> createExclusive(const std::string& path, std::uint32_t mode) = 0;
    // A new file named prefix + random + suffix in `folder`, read-write, mode 0600.
    virtual result<temporaryFile> createTemporary(const std::string& folder, const std::string& prefix,
                                                  const std::string& suffix) = 0;
    virtual result<void> setMode(fileHandle file, std::uint32_t mode) = 0;
    virtual result<void> write(fileHandle file, std::span<const std::uint8_t> bytes) = 0;
    virtual result<void> flush(fileHandle file) = 0;
    virtual result<void> close(fileHandle file) = 0;
    // Replaces whatever is at `to`.
    virtual result<void> rename(const std::string& from, const std::string& to) = 0;
    // Moves `from` to `to` only if `to` is free (alreadyExists otherwise);
    // notSupported when the file system cannot do that atomically.
    virtual result<void> renameNoReplace(const std::string& from, const std::string& to) = 0;
    virtual result<void> remove(const std::string& path) = 0;
    // The names in `folder` ("." and ".." left out), in no particular order.
    virtual result<std::vector<folderEntry>> listFolder(const std::string& folder) = 0;
};

// The real file system of the platform the program runs on.
fileSystem& systemFileSystem();

}  // namespace vorlitane
