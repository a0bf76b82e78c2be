#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "savegame/game_data.h"

// What an edit changed, told field by field from the save before and after
// it. Dry runs, real runs and the comparison with the backup all list their
// changes through this one function, so they agree by construction.
namespace vorlitane {

struct fieldChange {
    std::optional<std::int64_t> slot;  // none: a save-wide field
    std::int64_t typeID = 0;           // the unit's equipment, after the change
    std::string_view field;            // "type", "strength", "byte39", "prestige", ...
    std::int64_t oldValue = 0;
    std::int64_t newValue = 0;

    friend bool operator==(const fieldChange&, const fieldChange&) = default;
};

struct changeList {
    std::vector<fieldChange> changes;  // units by ascending slot, then prestige and turn
    std::int64_t otherBytes = 0;       // differing bytes that belong to no listed field
};

// Compares two images of one game: the listed units of either image field by
// field (equipment type, transport type, strength, experience, fuel, ammo,
// and the three state bytes that a revival sets), then prestige and the
// current turn. An experience whose two
// bytes changed while the value they make did not is listed by those bytes,
// byte39 and byte40, so that every byte an edit writes is named. Both must be
// valid saves of the same length and scenario.
result<changeList> listChanges(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                               gameData& data = builtinGameData());

}  // namespace vorlitane
