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
// And assignFields with equipment and transport changes chosen by the input:
// - a refusal names one of the assignments or the price;
// - an accepted change keeps every unit in its class (0 to 14), lowers fuel
//   and ammunition to the new full amounts only, keeps a transport only for
//   leg or towed equipment, and pays no more than the list prices say;
// - no byte differs but bytes 21 to 24, 35 and 36 of the changed units and
//   the prestige; the same assignments on the result change nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "edit/edit_actions.h"
#include "edit/field_assignments.h"
#include "fuzz_check.h"
#include "save_description.h"
#include "savegame/equipment_types.h"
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

// The `k`-th type of `unitClass`, or type `k` itself when that class has none.
std::int64_t typeOfClass(const gameData& data, std::int64_t unitClass, std::int64_t k) {
    const auto types = listEquipment(data, unitClass);
    return types.empty() ? k : types[static_cast<std::size_t>(k) % types.size()].id;
}

std::int64_t word(std::span<const std::uint8_t> image, std::size_t offset) {
    return image[offset] | (image[offset + 1] << 8);
}

// Equipment and transport assignments, one pair at most per unit
// description, on the listed units: mostly types of the unit's own class,
// sometimes any number, so that both the rules and the refusals are reached.
std::vector<fieldAssignment> equipmentAssignments(const saveDescription& description, const validatedSave& save,
                                                  const gameData& data) {
    std::vector<fieldAssignment> assignments;
    for (const unitDescription& wanted : description.units) {
        const unit& listed = save.units[wanted.slot % save.units.size()];
        const std::string slot = std::to_string(listed.slot);
        if ((wanted.ammunition & 1) == 0) {
            const std::int64_t type =
                (wanted.ammunition & 2) == 0
                    ? typeOfClass(data, equipmentTypeOf(data, listed.typeID).unitClass, wanted.fuel)
                    : wanted.transportID;
            assignments.push_back(
                {slot + ".equipment=" + std::to_string(type), listed.slot, assignedField::equipment, type});
        }
        if ((wanted.experienceLow & 1) != 0) {
            const std::int64_t type = (wanted.experienceLow & 2) != 0 ? 0
                                      : (wanted.experienceLow & 4) != 0
                                          ? wanted.typeID
                                          : typeOfClass(data, landTransportClass, wanted.experienceHundreds);
            assignments.push_back(
                {slot + ".transport=" + std::to_string(type), listed.slot, assignedField::transport, type});
        }
    }
    return assignments;
}

void checkEquipmentChanges(std::span<const std::uint8_t> image, const validatedSave& save,
                           const saveDescription& description, gameData& data) {
    const std::vector<fieldAssignment> assignments = equipmentAssignments(description, save, data);
    const auto payment = (description.extraAction & 1) != 0 ? equipmentPayment::prestige : equipmentPayment::none;
    const auto edited = assignFields(image, assignments, data, payment);
    if (!edited) {
        const std::string text = edited.err().text();
        const bool named = text.rfind("the equipment changes cost ", 0) == 0 ||
                           std::any_of(assignments.begin(), assignments.end(), [&](const fieldAssignment& assignment) {
                               return text.rfind(assignment.text, 0) == 0;
                           });
        require(named, "a refused equipment change names neither an assignment nor the price");
        return;
    }
    const std::vector<std::uint8_t>& result = edited->bytes;
    require(result.size() == image.size(), "result length differs from the input's");
    const auto after = validateSave(result, data);
    require(after.ok(), "an equipment change made the save invalid");

    std::vector<std::uint8_t> restored = result;
    std::int64_t price = 0;
    for (const unit& listed : save.units) {
        const auto record = static_cast<std::size_t>(listed.offset);
        const std::int64_t type = word(result, record + 21);
        const std::int64_t transport = word(result, record + 23);
        if (type == listed.typeID && transport == listed.transportID && result[record + 35] == image[record + 35] &&
            result[record + 36] == image[record + 36]) {
            continue;
        }
        require(listed.strength != 0, "a destroyed unit's equipment changed");
        const equipmentType before = equipmentTypeOf(data, listed.typeID);
        const equipmentType now = equipmentTypeOf(data, type);
        const bool typeChanged = type != listed.typeID;
        require(!typeChanged ||
                    (now.unitClass == before.unitClass && now.unitClass < firstTransportClass && !now.name.empty()),
                "a unit changed its class, or became a transport or a nameless record");
        require(!typeChanged || transport == 0 || now.takesTransport(),
                "a transport kept by equipment that takes none");
        require(transport == 0 || transport == listed.transportID ||
                    (now.takesTransport() && equipmentTypeOf(data, transport).unitClass == landTransportClass),
                "a transport given that is no land transport, or to equipment that takes none");
        const std::int64_t ownFuel = data.fullFuel(type);
        const std::int64_t fullFuel = ownFuel == 0 && transport != 0 ? data.fullFuel(transport) : ownFuel;
        require(result[record + 35] == std::min<std::int64_t>(image[record + 35], fullFuel),
                "fuel not the lower of the old and the new full");
        require(result[record + 36] == std::min<std::int64_t>(image[record + 36], data.fullAmmunition(type)),
                "ammunition not the lower of the old and the new full");
        if (payment == equipmentPayment::prestige) {
            price += std::max<std::int64_t>(0, now.price - before.price);
        }
        for (const std::size_t byte : {21, 22, 23, 24, 35, 36}) {
            restored[record + byte] = image[record + byte];
        }
    }
    const std::size_t prestige = image.size() - 3751;
    require(word(result, prestige) == word(image, prestige) - price, "prestige not lowered by the price");
    restored[prestige] = image[prestige];
    restored[prestige + 1] = image[prestige + 1];
    require(std::equal(restored.begin(), restored.end(), image.begin()), "a byte no equipment change writes differs");

    const auto again = assignFields(result, assignments, data, payment);
    require(again.ok() && again->changes == 0 && again->bytes == result,
            "the same equipment change on its result changes more");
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
    if (validated) {
        fuzzing::checkEquipmentChanges(image, *validated, description, game);
        require(image == original, "the input image changed");
    }
    return 0;
}
