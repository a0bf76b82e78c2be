/*
 * Turns a list of single-value assignments into byte writes and applies them to a copy of the
 * save. assignFields works in two phases: checkEquipment and check produce the writes for each
 * assignment without touching a byte, and only when all have passed is the copy made and written.
 * The two share the `units` list, which checkEquipment updates to the units' new equipment, so it
 * has to run for every slot before check runs for the other fields. The writes are applied in the
 * order they were checked, and a payment in prestige comes last.
 */
#include "edit/field_assignments.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "edit/save_buffers.h"
#include "savegame/save_layout.h"
#include "savegame/validate.h"

namespace vorlitane {

namespace {

// Everything but prestige and turn belongs to a unit and needs a slot, equipment and transport
// included.
bool isUnitField(assignedField field) { return field != assignedField::prestige && field != assignedField::turn; }
bool isEquipmentField(assignedField field) {
    return field == assignedField::equipment || field == assignedField::transport;
}

// One checked assignment: the bytes it writes.
struct byteWrite {
    // Counted from the start of the save, not from the unit's record.
    std::size_t offset;
    std::uint8_t value;
};

// Also the unit in which changes are counted: however many bytes it writes, it adds at most one to
// the change count.
struct checkedAssignment {
    std::vector<byteWrite> writes;
    std::optional<std::int64_t> experience;  // the value an experience assignment sets
};

error refused(const fieldAssignment& assignment, const std::string& why) { return error(assignment.text + ": " + why); }

std::string range(assignedField field, std::int64_t low, std::int64_t high, const std::string& note = "") {
    return std::string(fieldName(field)) + " must be " + std::to_string(low) + " to " + std::to_string(high) + note;
}

// Stores the low byte first: 1000, which is 0x03E8, becomes 232 at `offset` and 3 at the byte
// after it.
void write16(std::vector<byteWrite>& writes, std::size_t offset, std::int64_t value) {
    writes.push_back({offset, static_cast<std::uint8_t>(value & 0xFF)});
    writes.push_back({offset + 1, static_cast<std::uint8_t>((value >> 8) & 0xFF)});
}

// The reverse of write16: 232 followed by 3 reads as 1000.
std::int64_t prestigeOf(std::span<const std::uint8_t> save) {
    const auto offset = layout::prestigeOffset(save.size());
    return save[offset] | (std::int64_t{save[offset + 1]} << 8);
}

// The active unit an assignment names, among `units`.
result<unit*> assignedUnit(std::vector<unit>& units, const fieldAssignment& assignment) {
    // The slot is read without a test, so callers must have made sure that the assignment has one.
    const std::int64_t slot = *assignment.slot;
    const auto found =
        std::find_if(units.begin(), units.end(), [slot](const unit& listed) { return listed.slot == slot; });
    if (found == units.end()) {
        return refused(assignment, "slot " + std::to_string(slot) + " holds no current unit of this scenario");
    }
    // As the actions do, set leaves a destroyed unit to the revival alone.
    if (found->strength == 0) {
        return refused(assignment, "the unit in slot " + std::to_string(slot) + " is destroyed; " +
                                       std::string(fieldName(assignment.field)) +
                                       " is set on active units only (revive brings it back)");
    }
    // Points into `units` itself, so that checkEquipment can change the unit in place; it holds
    // only as long as the vector is not resized.
    return &*found;
}

// `units` as they are once the equipment changes are made.
result<checkedAssignment> check(std::span<const std::uint8_t> save, const validatedSave& validated,
                                std::vector<unit>& units, const fieldAssignment& assignment, const gameData& data) {
    const assignedField field = assignment.field;
    // Works both ways: a unit's field without a slot is refused, and so is prestige or turn with
    // one.
    if (isUnitField(field) != assignment.slot.has_value()) {
        return refused(assignment, isUnitField(field) ? "a unit's field needs its slot, as in 3." +
                                                            std::string(fieldName(field)) + "=..."
                                                      : std::string(fieldName(field)) + " belongs to no slot");
    }
    const bool takesFull = field == assignedField::fuel || field == assignedField::ammo;
    if (!assignment.value && !takesFull) {
        return refused(assignment, "only fuel and ammo take 'full'");
    }
    // For "full" this is 0, which passes the range test of fuel and ammo below; the full amount
    // takes its place when the byte is written.
    const std::int64_t value = assignment.value.value_or(0);

    if (field == assignedField::prestige) {
        if (value < 0 || value > fullPrestige) {
            return refused(assignment, range(field, 0, fullPrestige));
        }
        checkedAssignment checked;
        write16(checked.writes, layout::prestigeOffset(save.size()), value);
        return checked;
    }
    if (field == assignedField::turn) {
        const std::int64_t limit = validated.summary.turnLimit;
        if (value < 1 || value > limit) {
            return refused(assignment, range(field, 1, limit, " (the scenario's turn limit)"));
        }
        // The save stores the turns left with the current one included: with a limit of 20, turn 3
        // is stored as 18 and turn 20 as 1.
        return checkedAssignment{{{layout::turnsLeftOffset(save.size()), static_cast<std::uint8_t>(limit - value + 1)}},
                                 std::nullopt};
    }

    const auto found = assignedUnit(units, assignment);
    if (!found) {
        return found.err();
    }
    const unit& listed = **found;
    const auto record = static_cast<std::size_t>(listed.offset);
    switch (field) {
    case assignedField::strength:
        if (value < 1 || value > maximumStrength) {
            return refused(assignment, range(field, 1, maximumStrength));
        }
        return checkedAssignment{{{record + layout::strengthByte, static_cast<std::uint8_t>(value)}}, std::nullopt};
    case assignedField::experience:
        if (value < 0 || value > givenExperience) {
            return refused(assignment, range(field, 0, givenExperience));
        }
        // 320 is stored as 20 in the low byte and 3 in the hundreds byte. The low byte has to stay
        // the first write, because assignFields works out the start of the record from it.
        return checkedAssignment{{{record + layout::experienceLowByte, static_cast<std::uint8_t>(value % 100)},
                                  {record + layout::experienceHundredsByte, static_cast<std::uint8_t>(value / 100)}},
                                 value};
    case assignedField::fuel:
    case assignedField::ammo: {
        const bool fuel = field == assignedField::fuel;
        // `listed` already carries the type and transport that this edit gives the unit, so the
        // limit is that of the new equipment even though `save` still holds the old.
        const std::int64_t full = fuel ? refuelledFuel(listed, data) : data.fullAmmunition(listed.typeID);
        if (value < 0 || value > full) {
            return refused(assignment, range(field, 0, full, " (full) for this unit"));
        }
        return checkedAssignment{{{record + (fuel ? layout::fuelByte : layout::ammunitionByte),
                                   static_cast<std::uint8_t>(assignment.value ? value : full)}},
                                 std::nullopt};
    }
    // Equipment and transport do not get this far: assignFields passes them to checkEquipment
    // instead.
    default:
        return refused(assignment, "unknown field");
    }
}

// The equipment and transport assignments of the slot of `assignments[first]`,
// as one change of that unit; `units` then holds it as it becomes.
result<checkedAssignment> checkEquipment(std::span<const std::uint8_t> save, std::vector<unit>& units,
                                         std::span<const fieldAssignment> assignments, std::size_t first,
                                         equipmentPayment payment, const gameData& data, std::int64_t& price) {
    const fieldAssignment& leading = assignments[first];
    if (!leading.slot) {
        return refused(leading,
                       "a unit's field needs its slot, as in 3." + std::string(fieldName(leading.field)) + "=...");
    }
    const auto found = assignedUnit(units, leading);
    if (!found) {
        return found.err();
    }
    unit& listed = **found;
    equipmentOrder order;
    std::string texts;
    // Gathers the equipment and transport orders of this slot wherever they stand in the list, so
    // that both are judged together. Starting at `first` is enough, since the caller picks the
    // earliest one of the slot.
    for (std::size_t i = first; i < assignments.size(); ++i) {
        const fieldAssignment& assignment = assignments[i];
        if (!isEquipmentField(assignment.field) || assignment.slot != leading.slot) {
            continue;
        }
        if (!assignment.value) {
            return refused(assignment, "the type must be a number or a name");
        }
        (assignment.field == assignedField::equipment ? order.typeID : order.transportID) = *assignment.value;
        texts += (texts.empty() ? "" : ", ") + assignment.text;
    }
    const auto record = static_cast<std::size_t>(listed.offset);
    // Fuel and ammunition come from the save as it was read. An assignment of fuel or ammo in the
    // same edit plays no part here; it is checked later and written over the result.
    const auto changed = changeEquipment(listed, save[record + layout::fuelByte], save[record + layout::ammunitionByte],
                                         order, payment, data);
    if (!changed) {
        // The message names each assignment that was joined, as in "3.equipment=40,
        // 3.transport=12: ...".
        return error(texts + ": " + changed.err().text());
    }
    // Makes the new equipment visible to check, which looks up its units in the same list.
    listed = changed->after;
    price += changed->price;
    checkedAssignment checked;
    // All six bytes are listed even where they keep their value; assignFields compares them with
    // the save and counts a change only if one differs.
    write16(checked.writes, record + layout::typeIdByte, listed.typeID);
    write16(checked.writes, record + layout::transportIdByte, listed.transportID);
    checked.writes.push_back({record + layout::fuelByte, changed->fuel});
    checked.writes.push_back({record + layout::ammunitionByte, changed->ammunition});
    return checked;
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
    case assignedField::equipment:
        return "equipment";
    case assignedField::transport:
        return "transport";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

result<editedSave> assignFields(std::span<const std::uint8_t> save, std::span<const fieldAssignment> assignments,
                                gameData& data, equipmentPayment payment) {
    // Comes before everything else because the code below indexes the save by layout and record
    // offsets without testing them against its size.
    auto validated = validateSave(save, data);
    if (!validated) {
        return std::move(validated).err();
    }
    // Two assignments without a slot compare as equal, so prestige given twice is refused, while
    // 3.fuel and 4.fuel are different fields. checkEquipment relies on this: a second type for one
    // slot would silently replace the first.
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (assignments[j].field == assignments[i].field && assignments[j].slot == assignments[i].slot) {
                return refused(assignments[i], "sets the same field as " + assignments[j].text);
            }
        }
    }

    // Equipment first, so that a unit's fuel and ammo are checked against
    // what it becomes, and written after the change lowered them.
    std::vector<unit> units = validated->units;
    std::vector<checkedAssignment> checked;
    std::int64_t price = 0;
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        // True when an earlier assignment already brought in this slot's equipment or transport.
        // With 3.equipment followed by 3.transport, the first handles both and the second is
        // skipped, so the price is added once.
        const bool slotSeen =
            std::any_of(assignments.begin(), assignments.begin() + static_cast<std::ptrdiff_t>(i),
                        [&](const fieldAssignment& earlier) {
                            return isEquipmentField(earlier.field) && earlier.slot == assignments[i].slot;
                        });
        if (!isEquipmentField(assignments[i].field) || slotSeen) {
            continue;
        }
        auto one = checkEquipment(save, units, assignments, i, payment, data, price);
        if (!one) {
            return std::move(one).err();
        }
        checked.push_back(std::move(*one));
    }
    for (const fieldAssignment& assignment : assignments) {
        if (isEquipmentField(assignment.field)) {
            continue;
        }
        // The price is complete by now, as all equipment changes are done. When they cost nothing,
        // prestige may still be set.
        if (price > 0 && assignment.field == assignedField::prestige) {
            return refused(assignment, "prestige is set or paid, not both in one edit");
        }
        auto one = check(save, *validated, units, assignment, data);
        if (!one) {
            return std::move(one).err();
        }
        checked.push_back(std::move(*one));
    }
    if (price > 0) {
        const std::int64_t prestige = prestigeOf(save);
        // The costs of all units are compared as one sum: two changes at 60 each need 120, and a
        // save with 100 refuses both.
        if (prestige < price) {
            return error("the equipment changes cost " + std::to_string(price) + " prestige; the save holds " +
                         std::to_string(prestige));
        }
        // The payment is an entry of its own and so adds one to the change count.
        checkedAssignment paid;
        write16(paid.writes, layout::prestigeOffset(save.size()), prestige - price);
        checked.push_back(std::move(paid));
    }

    // Every refusal lies above this line, so an edit is applied whole or not at all.
    editedSave edited{reusedCopyOf(save), 0};
    auto& bytes = edited.bytes;
    for (const checkedAssignment& one : checked) {
        // Experience 520 may be stored as 4 and 120: the same value is no
        // change, so its bytes stay as they are.
        const auto& writes = one.writes;
        if (one.experience) {
            const std::size_t record = writes.front().offset - layout::experienceLowByte;
            // Compares against the bytes as edited so far. 500 stored as 4 and 100 reads as 4 *
            // 100 + 100, so assigning 500 leaves both bytes alone, where plain writing would store
            // 5 and 0 and count a change.
            if (experienceAt(bytes, record) == *one.experience) {
                continue;
            }
        }
        bool changed = false;
        for (const byteWrite& write : writes) {
            // The comparison has to come before the write below, and a difference once found is
            // kept for the remaining bytes.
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
