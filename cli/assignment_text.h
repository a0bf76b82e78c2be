#pragma once

#include <string>

#include "base/result.h"
#include "edit/field_assignments.h"

namespace vorlitane {

// Reads one assignment of `pgsave set`: SLOT.FIELD=VALUE for the unit fields
// (strength, experience, fuel, ammo), FIELD=VALUE for prestige and turn;
// VALUE is a whole number, or "full" for fuel and ammo. Only the form is
// checked here; the ranges depend on the save.
result<fieldAssignment> parseAssignment(const std::string& text);

// Whether an operand of `set` reads as an assignment rather than a save.
bool looksLikeAssignment(const std::string& text);

}  // namespace vorlitane
