#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"
#include "savegame/game_data.h"

// The seven edit actions and transformSave, which applies one to a save held
// in memory. The numbers are fixed: the window's button ids and the shared
// report table follow them.
namespace vorlitane {

using editAction = int;

inline constexpr editAction actionSetPrestige = 0;
inline constexpr editAction actionHealToExperience = 1;
inline constexpr editAction actionHealToTen = 2;
inline constexpr editAction actionGiveExperience = 3;
inline constexpr editAction actionRefuelRearm = 4;
inline constexpr editAction actionReviveDestroyed = 5;
inline constexpr editAction actionResetTurn = 6;
inline constexpr int editActionCount = 7;

struct editedSave {
    std::vector<std::uint8_t> bytes;  // a fresh copy of the input, edited
    std::int64_t changes = 0;         // 0: the copy equals the input
};

// Validates `save`, copies it and applies `action` to the copy. `save` itself
// is never written.
result<editedSave> transformSave(std::span<const std::uint8_t> save, editAction action,
                                 gameData& data = builtinGameData());

}  // namespace vorlitane
