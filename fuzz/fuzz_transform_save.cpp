// transformSave with every action on any image. Besides "no crash":
// - an image that fails validation is refused with exactly the validation error;
// - an action outside 0 to 6 is refused with "unknown editing action <n>";
// - the result has the input's length and the input is left as it was;
// - only the bytes the action may write differ (the prestige bytes, the
//   turns-left byte, or its bytes of the listed units' records), and they hold
//   the action's target values;
// - the change count is the number of units (or whole-save values) whose bytes
//   differ;
// - the same action on the result changes nothing and counts 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "edit/edit_actions.h"
#include "fuzz_check.h"
#include "save_description.h"
#include "savegame/save_layout.h"
#include "savegame/validate.h"

namespace vorlitane::fuzzing {

namespace {

struct target {
    std::size_t offset;
    std::uint8_t value;
};

// What `action` sets, grouped by what it counts: one group per unit, or one
// for the whole save.
std::vector<std::vector<target>> targetsOf(std::span<const std::uint8_t> image, const validatedSave& save,
                                           editAction action, const gameData& data) {
    const std::size_t length = image.size();
    if (action == actionSetPrestige) {
        return {{{length - 3751, 50000 & 0xFF}, {length - 3750, 50000 >> 8}}};
    }
    if (action == actionResetTurn) {
        return {{{length - 4134, static_cast<std::uint8_t>(save.summary.turnLimit)}}};
    }
    std::vector<std::vector<target>> groups;
    for (const unit& listed : save.units) {
        const auto record = static_cast<std::size_t>(listed.offset);
        const bool destroyed = listed.strength == 0;
        if (destroyed != (action == actionReviveDestroyed)) {
            continue;  // revival is for destroyed units only, the other edits for active ones
        }
        switch (action) {
        case actionHealToExperience:
            groups.push_back(
                {{record + 31, static_cast<std::uint8_t>(std::min<std::int64_t>(10 + listed.experience / 100, 15))}});
            break;
        case actionHealToTen:
            groups.push_back({{record + 31, 10}});
            break;
        case actionGiveExperience:
            groups.push_back({{record + 39, 0}, {record + 40, 5}});
            break;
        case actionRefuelRearm: {
            std::uint8_t fuel = data.fullFuel(listed.typeID);
            if (fuel == 0 && listed.transportID != 0) {
                fuel = data.fullFuel(listed.transportID);
            }
            groups.push_back({{record + 35, fuel}, {record + 36, data.fullAmmunition(listed.typeID)}});
            break;
        }
        case actionReviveDestroyed:
            groups.push_back({{record + 31, 10}, {record + 41, 0}, {record + 42, 1}, {record + 44, 1}});
            break;
        default:
            break;
        }
    }
    return groups;
}

void checkEdit(std::span<const std::uint8_t> image, const validatedSave& save, editAction action, gameData& data) {
    const auto edited = transformSave(image, action, data);
    require(edited.ok(), "a valid save refused");
    const std::vector<std::uint8_t>& result = edited->bytes;
    require(result.size() == image.size(), "result length differs from the input's");

    // Put back every byte the action may write; what remains must be the input.
    std::vector<std::uint8_t> restored = result;
    std::int64_t changedGroups = 0;
    for (const auto& group : targetsOf(image, save, action, data)) {
        bool changed = false;
        for (const target& byte : group) {
            require(result[byte.offset] == byte.value, "a written byte does not hold the action's value");
            changed = changed || result[byte.offset] != image[byte.offset];
            restored[byte.offset] = image[byte.offset];
        }
        changedGroups += changed ? 1 : 0;
    }
    require(std::equal(restored.begin(), restored.end(), image.begin()), "a byte the action may not write differs");
    require(edited->changes == changedGroups, "change count is not the number of changed units or values");

    const auto again = transformSave(result, action, data);
    require(again.ok(), "an edited save no longer validates");
    require(again->changes == 0, "a second identical edit still counts changes");
    require(again->bytes == result, "a second identical edit changed bytes");
}

}  // namespace

}  // namespace vorlitane::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorlitane;
    using fuzzing::require;
    gameData& game = builtinGameData();
    const fuzzing::saveDescription description = fuzzing::decode({data, size});
    const std::vector<std::uint8_t> image = fuzzing::buildImage(description, game);
    const std::vector<std::uint8_t> original = image;
    const auto validated = validateSave(image, game);

    std::vector<editAction> actions = {actionSetPrestige,    actionHealToExperience, actionHealToTen,
                                       actionGiveExperience, actionRefuelRearm,      actionReviveDestroyed,
                                       actionResetTurn,      description.extraAction};
    for (const editAction action : actions) {
        if (!validated) {
            const auto refused = transformSave(image, action, game);
            require(!refused.ok() && refused.err().text() == validated.err().text(),
                    "an invalid save not refused with the validation error");
        } else if (action < 0 || action >= editActionCount) {
            const auto refused = transformSave(image, action, game);
            require(!refused.ok() && refused.err().text() == "unknown editing action " + std::to_string(action),
                    "an unknown action not refused");
        } else {
            fuzzing::checkEdit(image, *validated, action, game);
        }
        require(image == original, "the input image changed");
    }
    return 0;
}
