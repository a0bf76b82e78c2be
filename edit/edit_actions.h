#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"
#include "savegame/game_data.h"
#include "savegame/validate.h"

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

// The highest values the actions write, which hand-set values keep to too.
inline constexpr std::uint16_t fullPrestige = 50000;
inline constexpr std::uint8_t maximumStrength = 15;
inline constexpr std::int64_t givenExperience = 500;

// The fuel that refuelling gives `listed`: its own type's, or its
// transport's when its own type carries none.
std::uint8_t refuelledFuel(const unit& listed, const gameData& data);

struct editedSave {
    std::vector<std::uint8_t> bytes;  // a copy of the input, edited
    std::int64_t changes = 0;         // 0: the copy equals the input
};

// Validates `save`, copies it and applies `action` to the copy. `save` itself
// is never written.
result<editedSave> transformSave(std::span<const std::uint8_t> save, editAction action,
                                 gameData& data = builtinGameData());

// transformSave for a per-unit action (heal, experience, refuel, revive)
// limited to the units in `slots`. Every slot must hold a listed unit in the
// state the action changes (destroyed for the revival, active otherwise);
// the first that does not is refused and nothing is edited.
result<editedSave> transformSlots(std::span<const std::uint8_t> save, editAction action,
                                  std::span<const std::int64_t> slots, gameData& data = builtinGameData());

}  // namespace vorlitane
