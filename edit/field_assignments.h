#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "edit/edit_actions.h"
#include "edit/equipment_change.h"
#include "savegame/game_data.h"

// Single values set by hand ("3.strength=12", "turn=3"), within the limits
// that the edit actions themselves write.
namespace vorlitane {

enum class assignedField { strength, experience, fuel, ammo, prestige, turn, equipment, transport };

// The field as the player writes it: "strength", "prestige"...
std::string_view fieldName(assignedField field);

struct fieldAssignment {
    std::string text;                  // as the player wrote it, for messages
    std::optional<std::int64_t> slot;  // for the unit fields
    assignedField field = assignedField::strength;
    std::optional<std::int64_t> value;  // none: "full" (fuel and ammo); equipment and transport: the type
};

// Validates `save` and checks every assignment against it before any is
// applied: the first that is out of range, names no listed unit, names a
// destroyed one or repeats a field refuses the whole edit, its message naming
// it and what is accepted. A value already in place counts as no change.
// Only active units take unit fields:
//
//   strength    1 to 15
//   experience  0 to 500
//   fuel        0 to the full fuel that refuelling gives the unit, or full
//   ammo        0 to the full ammunition of the unit's type, or full
//   prestige    0 to 50000
//   turn        1 to the scenario's turn limit
//   equipment   a type of the unit's class, by changeEquipment's rules
//   transport   a land transport for equipment that moves by leg or is
//               towed, or 0 to take it away
//
// A unit's equipment and transport are changed first; its fuel and ammo are
// then checked against the new equipment. With `payment` prestige, the
// prestige goes down by the price of every equipment change together,
// refused when the save holds less; prestige cannot be set in the same edit.
result<editedSave> assignFields(std::span<const std::uint8_t> save, std::span<const fieldAssignment> assignments,
                                gameData& data = builtinGameData(), equipmentPayment payment = equipmentPayment::none);

}  // namespace vorlitane
