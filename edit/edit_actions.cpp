#include "edit/edit_actions.h"

#include <algorithm>
#include <string>
#include <utility>

#include "savegame/save_layout.h"
#include "savegame/validate.h"

namespace vorlitane {

namespace {

constexpr std::uint16_t fullPrestige = 50000;
constexpr std::uint8_t healedStrength = 10;
constexpr std::uint8_t maximumStrength = 15;
constexpr std::uint8_t givenExperienceHundreds = 5;  // experience 500

// Sets `bytes[offset]` to `value`; true when that changed it.
bool setByte(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint8_t value) {
    const bool changed = bytes[offset] != value;
    bytes[offset] = value;
    return changed;
}

std::uint8_t experienceStrength(std::int64_t experience) {
    return static_cast<std::uint8_t>(std::min<std::int64_t>(experience / 100 + healedStrength, maximumStrength));
}

// Applies a per-unit action to one listed unit of `bytes`; true when a byte
// the action sets held another value. Actions 1 to 4 leave destroyed units
// alone, the revival leaves active ones alone.
bool editUnit(std::vector<std::uint8_t>& bytes, const unit& listed, editAction action, const gameData& data) {
    const auto record = static_cast<std::size_t>(listed.offset);
    const bool destroyed = listed.strength == 0;
    if (action == actionReviveDestroyed) {
        if (!destroyed) {
            return false;
        }
        setByte(bytes, record + layout::strengthByte, healedStrength);
        setByte(bytes, record + layout::reviveByte41, 0);
        setByte(bytes, record + layout::reviveByte42, 1);
        setByte(bytes, record + layout::reviveByte44, 1);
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
        std::uint8_t fuel = data.fullFuel(listed.typeID);
        if (fuel == 0 && listed.transportID != 0) {
            fuel = data.fullFuel(listed.transportID);  // e.g. infantry carried by trucks
        }
        const bool fuelChanged = setByte(bytes, record + layout::fuelByte, fuel);
        const bool ammunitionChanged =
            setByte(bytes, record + layout::ammunitionByte, data.fullAmmunition(listed.typeID));
        return fuelChanged || ammunitionChanged;
    }
    default:
        return false;
    }
}

}  // namespace

result<editedSave> transformSave(std::span<const std::uint8_t> save, editAction action, gameData& data) {
    // An image that fails validation is never edited, whatever the action.
    auto validated = validateSave(save, data);
    if (!validated) {
        return std::move(validated).err();
    }
    editedSave edited{std::vector<std::uint8_t>(save.begin(), save.end()), 0};
    auto& bytes = edited.bytes;
    if (action < 0 || action >= editActionCount) {
        return error("unknown editing action " + std::to_string(action));
    }

    if (action == actionSetPrestige) {
        const auto offset = layout::prestigeOffset(bytes.size());
        const bool lowChanged = setByte(bytes, offset, fullPrestige & 0xFF);
        const bool highChanged = setByte(bytes, offset + 1, fullPrestige >> 8);
        edited.changes = lowChanged || highChanged ? 1 : 0;
        return edited;
    }
    if (action == actionResetTurn) {
        const auto turnLimit = static_cast<std::uint8_t>(validated->summary.turnLimit);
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

}  // namespace vorlitane
