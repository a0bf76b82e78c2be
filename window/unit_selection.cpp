/*
 * Sorts the selected slots into those a command acts on and those it leaves alone, and words both
 * outcomes for the player. unitsTakenBy gives the state a command wants, splitSelection compares
 * each slot's row with it, and the text functions read the result.
 */
#include "window/unit_selection.h"

#include <algorithm>

namespace vorlitane {

unitsTaken unitsTakenBy(const unitsCommand& command) {
    switch (command.what) {
    case unitsCommand::kind::unitAction:
        return command.action == actionReviveDestroyed ? unitsTaken::destroyed : unitsTaken::active;
    case unitsCommand::kind::unitField:
    case unitsCommand::kind::equipment:
        return unitsTaken::active;
    case unitsCommand::kind::saveField:
        return unitsTaken::none;
    }
    return unitsTaken::none;
}

selectionParts splitSelection(std::span<const unitRow> rows, std::span<const std::int64_t> selected, unitsTaken taken) {
    selectionParts parts;
    parts.taken = taken;
    // Save-wide fields use no slots, so both lists stay empty; a caller must not take that for a
    // selection in the wrong state.
    if (taken == unitsTaken::none) {
        return parts;
    }
    for (const std::int64_t slot : selected) {
        const auto row = std::find_if(rows.begin(), rows.end(), [slot](const unitRow& r) { return r.slot == slot; });
        // With `destroyed` wanted, a destroyed row gives true == true and applies; with `active`
        // wanted, it gives true == false and is left alone.
        const bool applies = row == rows.end() || row->destroyed == (taken == unitsTaken::destroyed);
        (applies ? parts.applies : parts.leftAlone).push_back(slot);
    }
    return parts;
}

std::string leftAloneText(const selectionParts& parts) {
    const std::size_t count = parts.leftAlone.size();
    if (count == 0) {
        return {};
    }
    // Those left alone are in the state the command does not take.
    const std::string state = parts.taken == unitsTaken::destroyed ? "active" : "destroyed";
    return std::to_string(count) + " " + state +
           (count == 1 ? " unit of the selection is left as it is." : " units of the selection are left as they are.");
}

std::string noneAppliesText(unitsTaken taken) {
    if (taken == unitsTaken::destroyed) {
        return "None of the selected units is destroyed: Revive brings back destroyed units only. Nothing was "
               "written.";
    }
    return "All the selected units are destroyed: this command changes active units only (Revive brings "
           "destroyed ones back). Nothing was written.";
}

}  // namespace vorlitane
