#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "savegame/equipment_types.h"
#include "savegame/validate.h"

// What the units window's "Change Equipment..." offers for the units
// selected: the types of their one class, in the order the player sorts
// them, and the price of a choice.
namespace vorlitane {

struct equipmentChoice {
    std::int64_t unitClass = 0;
    std::vector<equipmentType> types;  // of that class, by id
};

// The class of the active units in `slots` and its types; destroyed units
// are left out, as the command leaves them. Refused, in a sentence for a box:
// no slot, a slot that holds no current unit, only destroyed units, active
// units of more than one class, or a class that takes no new equipment (a
// transport's, or one outside the game's classes).
result<equipmentChoice> equipmentChoiceFor(const validatedSave& save, std::span<const std::int64_t> slots,
                                           const gameData& data);

// Sorts `types` by the column `column` of equipmentColumns() (the years by
// the first month and year), ties by id.
void sortEquipment(std::vector<equipmentType>& types, std::size_t column, bool descending);

// What changing the active units in `slots` into `type` costs in prestige at
// the list prices: each unit's difference, none for a cheaper type.
std::int64_t choicePrice(const validatedSave& save, std::span<const std::int64_t> slots, const equipmentType& type,
                         const gameData& data);

// "Pay the price in prestige (120)".
std::string payLabel(std::int64_t price);

}  // namespace vorlitane
