#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "platform/file_system.h"

// The safe way to write any file, for saves and made editors alike: the bytes
// go to a temporary file in the same folder, which is written, flushed,
// closed and renamed to its name, and the folder is flushed so that the new
// name survives a power loss. On every failure the temporary file is closed
// and removed; a crash leaves at most a stale temporary file beside the old
// file, never a half-written one under its name.
namespace vorlitane {

// The temporary files' names: ".vorlitane-<random>.tmp", hidden from a plain
// folder listing on POSIX.
inline constexpr const char* temporaryPrefix = ".vorlitane-";
inline constexpr const char* temporarySuffix = ".tmp";

// Replaces whatever is at `path` with `bytes` through a flushed temporary file
// in the same folder, so that `path` is the old file or the new one in full.
// `mode` is the new file's permission bits.
result<void> replaceFile(fileSystem& files, const std::string& path, std::span<const std::uint8_t> bytes,
                         std::uint32_t mode);

// Writes a file that must not exist yet; leaves no partial file behind.
result<void> writeNewFile(fileSystem& files, const std::string& path, std::span<const std::uint8_t> bytes,
                          std::uint32_t mode);

}  // namespace vorlitane
