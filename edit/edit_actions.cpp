/*
 * Applies one edit action to a copy of a save and counts what changed. transformSave handles
 * prestige and the turn itself and passes each listed unit to editUnit for the other actions;
 * transformSlots does the same for chosen units, after checking them all. Validation comes first,
 * because the unit offsets and states used for editing come from its result. The count matters to
 * the caller: editSave writes neither backup nor save when it is 0.
 */
#include "edit/edit_actions.h"

#include <algorithm>
#include <string>
#include <utility>

#include "edit/save_buffers.h"
#include "savegame/save_layout.h"
#include "savegame/validate.h"

namespace vorlitane {

namespace {

constexpr std::uint8_t healedStrength = 10;
// Experience is stored as hundreds and a rest, so 500 is written as 5 here and 0 in the low byte.
constexpr std::uint8_t givenExperienceHundreds = givenExperience / 100;

// Sets `bytes[offset]` to `value`; true when that changed it.
bool setByte(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint8_t value) {
    const bool changed = bytes[offset] != value;
    bytes[offset] = value;
    return changed;
}

// One point of strength above 10 for each full hundred of experience, up to 15: 99 gives 10, 320
// gives 13, and 700 would give 17 but is held at 15.
std::uint8_t experienceStrength(std::int64_t experience) {
    return static_cast<std::uint8_t>(std::min<std::int64_t>(experience / 100 + healedStrength, maximumStrength));
}

// Applies a per-unit action to one listed unit of `bytes`; true when a byte
// the action sets held another value. Actions 1 to 4 leave destroyed units
// alone, the revival leaves active ones alone.
bool editUnit(std::vector<std::uint8_t>& bytes, const unit& listed, editAction action, const gameData& data) {
    const auto record = static_cast<std::size_t>(listed.offset);
    // Judged by the unit as validation read it, not by the bytes being edited, so it does not
    // change while an action is applied.
    const bool destroyed = listed.strength == 0;
    if (action == actionReviveDestroyed) {
        if (!destroyed) {
            return false;
        }
        setByte(bytes, record + layout::strengthByte, healedStrength);
        setByte(bytes, record + layout::reviveByte41, 0);
        setByte(bytes, record + layout::reviveByte42, 1);
        setByte(bytes, record + layout::reviveByte44, 1);
        // A destroyed unit goes from strength 0 to 10, which is a change already, so the results
        // of the four calls are not needed.
        return true;
    }
    if (destroyed) {
        return false;
    }
    switch (action) {
    case actionHealToExperience:
        return setByte(bytes, record + layout::strengthByte, experienceStrength(listed.experience));
    case actionHealToTen:
        return setByte(bytes, record + layout::strengthByte, healedStrength);
    case actionGiveExperience: {
        // Both bytes are set whatever the first one held, so no short-circuit.
        const bool lowChanged = setByte(bytes, record + layout::experienceLowByte, 0);
        const bool hundredsChanged = setByte(bytes, record + layout::experienceHundredsByte, givenExperienceHundreds);
        return lowChanged || hundredsChanged;
    }
    case actionRefuelRearm: {
        const bool fuelChanged = setByte(bytes, record + layout::fuelByte, refuelledFuel(listed, data));
        const bool ammunitionChanged =
            setByte(bytes, record + layout::ammunitionByte, data.fullAmmunition(listed.typeID));
        return fuelChanged || ammunitionChanged;
    }
    // Neither caller gets here: transformSave deals with prestige and turn before its loop, and
    // transformSlots refuses them. A new per-unit action without a case of its own would end here
    // and count as no change.
    default:
        return false;
    }
}

}  // namespace

std::uint8_t refuelledFuel(const unit& listed, const gameData& data) {
    std::uint8_t fuel = data.fullFuel(listed.typeID);
    // A transport ID of 0 means there is none to ask. A unit whose own type holds 0 and whose
    // transport holds 50 gets 50; if both hold 0, the result is 0.
    if (fuel == 0 && listed.transportID != 0) {
        fuel = data.fullFuel(listed.transportID);  // e.g. infantry carried by trucks
    }
    return fuel;
}

result<editedSave> transformSave(std::span<const std::uint8_t> save, editAction action, gameData& data) {
    // An image that fails validation is never edited, whatever the action.
    auto validated = validateSave(save, data);
    if (!validated) {
        return std::move(validated).err();
    }
    editedSave edited{reusedCopyOf(save), 0};
    auto& bytes = edited.bytes;
    // editAction is a plain int, so any number can arrive, negative ones included.
    if (action < 0 || action >= editActionCount) {
        return error("unknown editing action " + std::to_string(action));
    }

    if (action == actionSetPrestige) {
        const auto offset = layout::prestigeOffset(bytes.size());
        // Low byte first: 50000 is 0xC350, so 0x50 is written here and 0xC3 in the byte after it.
        const bool lowChanged = setByte(bytes, offset, fullPrestige & 0xFF);
        const bool highChanged = setByte(bytes, offset + 1, fullPrestige >> 8);
        // The two bytes are one number and count as one change; a save that already holds 50000
        // gives 0.
        edited.changes = lowChanged || highChanged ? 1 : 0;
        return edited;
    }
    if (action == actionResetTurn) {
        const auto turnLimit = static_cast<std::uint8_t>(validated->summary.turnLimit);
        // Turns left goes back to the scenario's full limit, which is what returns the save to its
        // first turn.
        edited.changes = setByte(bytes, layout::turnsLeftOffset(bytes.size()), turnLimit) ? 1 : 0;
        return edited;
    }
    for (const unit& listed : validated->units) {
        if (editUnit(bytes, listed, action, data)) {
            ++edited.changes;
        }
    }
    return edited;
}

result<editedSave> transformSlots(std::span<const std::uint8_t> save, editAction action,
                                  std::span<const std::int64_t> slots, gameData& data) {
    auto validated = validateSave(save, data);
    if (!validated) {
        return std::move(validated).err();
    }
    // Actions 1 to 5 work on single units; prestige and the turn belong to the whole save.
    if (action < actionHealToExperience || action > actionReviveDestroyed) {
        return error("editing action " + std::to_string(action) + " does not apply to single units");
    }
    // These point into validated->units, which must stay alive and unchanged until the edits below
    // are done.
    std::vector<const unit*> chosen;
    for (const std::int64_t slot : slots) {
        const auto found = std::find_if(validated->units.begin(), validated->units.end(),
                                        [slot](const unit& listed) { return listed.slot == slot; });
        const std::string named = "slot " + std::to_string(slot) + ": ";
        if (found == validated->units.end()) {
            return error(named + "no current unit of this scenario");
        }
        const bool destroyed = found->strength == 0;
        if (action == actionReviveDestroyed && !destroyed) {
            return error(named + "the unit is active; only destroyed units are revived");
        }
        if (action != actionReviveDestroyed && destroyed) {
            return error(named + "the unit is destroyed; revive it first");
        }
        // A slot given twice is edited and counted once. Without this a revival would count twice,
        // since the unit still shows the strength of 0 it was read with.
        if (std::find(chosen.begin(), chosen.end(), &*found) == chosen.end()) {
            chosen.push_back(&*found);
        }
    }
    // The copy is made only after every slot has passed, so a refusal leaves nothing half edited.
    // With no slots the copy equals the input and the count is 0.
    editedSave edited{reusedCopyOf(save), 0};
    for (const unit* listed : chosen) {
        if (editUnit(edited.bytes, *listed, action, data)) {
            ++edited.changes;
        }
    }
    return edited;
}

}  // namespace vorlitane
