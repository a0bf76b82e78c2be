#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "edit/field_assignments.h"
#include "savegame/game_data.h"

namespace vorlitane {

// An assignment as pgsave reads it: equipment and transport may name their
// type, which each save's game data then tells the number of.
struct setAssignment {
    fieldAssignment assignment;
    std::optional<std::string> typeName;
};

// Reads one assignment of `pgsave set`: SLOT.FIELD=VALUE for the unit fields
// (strength, experience, fuel, ammo, equipment, transport), FIELD=VALUE for
// prestige and turn; VALUE is a whole number, "full" for fuel and ammo, a
// type's number or name for equipment and transport, or "none" for
// transport. Only the form is checked here; the ranges depend on the save.
result<setAssignment> parseAssignment(const std::string& text);

// The assignments with the types they name looked up in `data`.
result<std::vector<fieldAssignment>> resolveAssignments(std::span<const setAssignment> assignments, gameData& data);

// Whether an operand of `set` reads as an assignment rather than a save.
bool looksLikeAssignment(const std::string& text);

}  // namespace vorlitane
