#include "edit/field_assignments.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "edit/save_buffers.h"
#include "savegame/save_layout.h"
#include "savegame/validate.h"

namespace vorlitane {

namespace {

bool isUnitField(assignedField field) { return field != assignedField::prestige && field != assignedField::turn; }

// One checked assignment: the bytes it writes.
struct byteWrite {
    std::size_t offset;
    std::uint8_t value;
};

struct checkedAssignment {
    std::vector<byteWrite> writes;
};

error refused(const fieldAssignment& assignment, const std::string& why) { return error(assignment.text + ": " + why); }

std::string range(assignedField field, std::int64_t low, std::int64_t high, const std::string& note = "") {
    return std::string(fieldName(field)) + " must be " + std::to_string(low) + " to " + std::to_string(high) + note;
}

result<checkedAssignment> check(std::span<const std::uint8_t> save, const validatedSave& validated,
                                const fieldAssignment& assignment, const gameData& data) {
    const assignedField field = assignment.field;
    if (isUnitField(field) != assignment.slot.has_value()) {
        return refused(assignment, isUnitField(field) ? "a unit's field needs its slot, as in 3." +
                                                            std::string(fieldName(field)) + "=..."
                                                      : std::string(fieldName(field)) + " belongs to no slot");
    }
    const bool takesFull = field == assignedField::fuel || field == assignedField::ammo;
    if (!assignment.value && !takesFull) {
        return refused(assignment, "only fuel and ammo take 'full'");
    }
    const std::int64_t value = assignment.value.value_or(0);

    if (field == assignedField::prestige) {
        if (value < 0 || value > fullPrestige) {
            return refused(assignment, range(field, 0, fullPrestige));
        }
        const auto offset = layout::prestigeOffset(save.size());
        return checkedAssignment{
            {{offset, static_cast<std::uint8_t>(value & 0xFF)}, {offset + 1, static_cast<std::uint8_t>(value >> 8)}}};
    }
    if (field == assignedField::turn) {
        const std::int64_t limit = validated.summary.turnLimit;
        if (value < 1 || value > limit) {
            return refused(assignment, range(field, 1, limit, " (the scenario's turn limit)"));
        }
        return checkedAssignment{
            {{layout::turnsLeftOffset(save.size()), static_cast<std::uint8_t>(limit - value + 1)}}};
    }

    const std::int64_t slot = *assignment.slot;
    const auto found = std::find_if(validated.units.begin(), validated.units.end(),
                                    [slot](const unit& listed) { return listed.slot == slot; });
    if (found == validated.units.end()) {
        return refused(assignment, "slot " + std::to_string(slot) + " holds no current unit of this scenario");
    }
    // As the actions do, set leaves a destroyed unit to the revival alone.
    if (found->strength == 0) {
        return refused(assignment, "the unit in slot " + std::to_string(slot) + " is destroyed; " +
                                       std::string(fieldName(field)) +
                                       " is set on active units only (revive brings it back)");
    }
    const auto record = static_cast<std::size_t>(found->offset);
    switch (field) {
    case assignedField::strength:
        if (value < 1 || value > maximumStrength) {
            return refused(assignment, range(field, 1, maximumStrength));
        }
        return checkedAssignment{{{record + layout::strengthByte, static_cast<std::uint8_t>(value)}}};
    case assignedField::experience:
        if (value < 0 || value > givenExperience) {
            return refused(assignment, range(field, 0, givenExperience));
        }
        return checkedAssignment{{{record + layout::experienceLowByte, static_cast<std::uint8_t>(value % 100)},
                                  {record + layout::experienceHundredsByte, static_cast<std::uint8_t>(value / 100)}}};
    case assignedField::fuel:
    case assignedField::ammo: {
        const bool fuel = field == assignedField::fuel;
        const std::int64_t full = fuel ? refuelledFuel(*found, data) : data.fullAmmunition(found->typeID);
        if (value < 0 || value > full) {
            return refused(assignment, range(field, 0, full, " (full) for this unit"));
        }
        return checkedAssignment{{{record + (fuel ? layout::fuelByte : layout::ammunitionByte),
                                   static_cast<std::uint8_t>(assignment.value ? value : full)}}};
    }
    default:
        return refused(assignment, "unknown field");
    }
}

std::int64_t experienceAt(std::span<const std::uint8_t> bytes, std::size_t record) {
    return std::int64_t{bytes[record + layout::experienceHundredsByte]} * 100 +
           bytes[record + layout::experienceLowByte];
}

}  // namespace

std::string_view fieldName(assignedField field) {
    switch (field) {
    case assignedField::strength:
        return "strength";
    case assignedField::experience:
        return "experience";
    case assignedField::fuel:
        return "fuel";
    case assignedField::ammo:
        return "ammo";
    case assignedField::prestige:
        return "prestige";
    case assignedField::turn:
        return "turn";
    }
    return "?";
}

result<editedSave> assignFields(std::span<const std::uint8_t> save, std::span<const fieldAssignment> assignments,
                                gameData& data) {
    auto validated = validateSave(save, data);
    if (!validated) {
        return std::move(validated).err();
    }
    std::vector<checkedAssignment> checked;
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        const fieldAssignment& assignment = assignments[i];
        for (std::size_t j = 0; j < i; ++j) {
            if (assignments[j].field == assignment.field && assignments[j].slot == assignment.slot) {
                return refused(assignment, "sets the same field as " + assignments[j].text);
            }
        }
        auto one = check(save, *validated, assignment, data);
        if (!one) {
            return std::move(one).err();
        }
        checked.push_back(std::move(*one));
    }

    editedSave edited{reusedCopyOf(save), 0};
    auto& bytes = edited.bytes;
    for (std::size_t i = 0; i < checked.size(); ++i) {
        // Experience 520 may be stored as 4 and 120: the same value is no
        // change, so its bytes stay as they are.
        const auto& writes = checked[i].writes;
        if (assignments[i].field == assignedField::experience) {
            const std::size_t record = writes.front().offset - layout::experienceLowByte;
            if (experienceAt(bytes, record) == *assignments[i].value) {
                continue;
            }
        }
        bool changed = false;
        for (const byteWrite& write : writes) {
            changed = changed || bytes[write.offset] != write.value;
            bytes[write.offset] = write.value;
        }
        if (changed) {
            ++edited.changes;
        }
    }
    return edited;
}

}  // namespace vorlitane
