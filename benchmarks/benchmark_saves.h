#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "savegame/game_data.h"

namespace vorlitane::benchmarks {

// The smallest accepted save and a large one.
inline constexpr std::size_t smallSave = 24202;
inline constexpr std::size_t largeSave = 200000;

// Game data whose scenarios use every slot, so that a save can hold the
// largest unit list there is.
gameData& benchmarkGameData();

// A save of `length` bytes with all 172 slots current and occupied by active,
// experienced units that none of the edits would leave as they are.
std::vector<std::uint8_t> benchmarkSave(std::size_t length);

}  // namespace vorlitane::benchmarks
