#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "edit/edit_actions.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"

namespace vorlitane {

inline constexpr const char* backupSuffix = ".bak";
inline constexpr const char* temporaryPrefix = ".vorlitane-";
inline constexpr const char* temporarySuffix = ".tmp";

// Applies `action` to the save at `path`: makes the one-time backup and
// replaces the save through a flushed temporary file. Returns the change
// count; 0 means nothing was written.
result<std::int64_t> editFile(const std::string& path, editAction action, fileSystem& files = systemFileSystem(),
                              gameData& data = builtinGameData());

// Replaces whatever is at `path` with `bytes` through a flushed temporary file
// in the same folder, so that `path` is the old file or the new one in full.
// `mode` is the new file's permission bits.
result<void> replaceFile(fileSystem& files, const std::string& path, std::span<const std::uint8_t> bytes,
                         std::uint32_t mode);

// Writes a file that must not exist yet; leaves no partial file behind.
result<void> writeNewFile(fileSystem& files, const std::string& path, std::span<const std::uint8_t> bytes,
                          std::uint32_t mode);

}  // namespace vorlitane
