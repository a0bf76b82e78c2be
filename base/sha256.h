#pragma once

// SHA-256, the name of a game data set: the digest of its equipment database
// tells which files an editor or a pgsave carries.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vorlitane {

using sha256Digest = std::array<std::uint8_t, 32>;

// Names a game data set by its equipment database, so that a player can tell
// which files an editor carries.
sha256Digest sha256(std::span<const std::uint8_t> bytes);

// Lower-case hexadecimal, 64 digits.
std::string hexText(std::span<const std::uint8_t> bytes);

}  // namespace vorlitane
