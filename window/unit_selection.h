#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "window/units_commands.h"

// Which of the selected units a command of the units window acts on: a
// selection may mix active and destroyed units (Ctrl+A takes them all), and
// each command takes the ones it applies to and leaves the others as they
// are, saying so in its preview.
namespace vorlitane {

// The units a command applies to.
enum class unitsTaken { active, destroyed, none };

// Revive takes destroyed units, every other unit command active ones, and
// the save-wide fields none.
unitsTaken unitsTakenBy(const unitsCommand& command);

struct selectionParts {
    unitsTaken taken = unitsTaken::active;
    std::vector<std::int64_t> applies;    // in selection order
    std::vector<std::int64_t> leftAlone;  // listed units of the other state
};

// Splits `selected` by the state each slot's row shows. A slot that no row
// lists stays among those the command applies to, so that the edit itself
// refuses it by name.
selectionParts splitSelection(std::span<const unitRow> rows, std::span<const std::int64_t> selected, unitsTaken taken);

// "2 destroyed units of the selection are left as they are."; empty when
// none is left alone.
std::string leftAloneText(const selectionParts& parts);

// The box when the command applies to none of the selected units.
std::string noneAppliesText(unitsTaken taken);

}  // namespace vorlitane
