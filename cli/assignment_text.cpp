/*
 * Turns one operand of the form SLOT.FIELD=VALUE or FIELD=VALUE into a setAssignment, and later
 * puts numbers in place of type names. The work is split because a type name can be looked up only
 * in a save's own game data: parseAssignment needs no data and carries the name along in typeName,
 * and resolveAssignments replaces it once the data is at hand. Parsing cuts at the first "=", then
 * at the first "." left of it, matches the field and reads the value in the form that field
 * allows.
 */
#include "cli/assignment_text.h"

#include <array>
#include <string_view>
#include <utility>

#include "cli/unit_list.h"
#include "savegame/equipment_types.h"
#include "savegame/save_layout.h"

namespace vorlitane {

namespace {

// Matched exactly, so "Fuel" is unknown. A new entry also belongs in the unknown-field message
// below and, if it concerns the whole save, in the unitField test.
constexpr std::array<std::pair<std::string_view, assignedField>, 8> fieldNames{{
    {"strength", assignedField::strength},
    {"experience", assignedField::experience},
    {"fuel", assignedField::fuel},
    {"ammo", assignedField::ammo},
    {"prestige", assignedField::prestige},
    {"turn", assignedField::turn},
    {"equipment", assignedField::equipment},
    {"transport", assignedField::transport},
}};

error malformed(const std::string& text) {
    return error("'" + text + "' is no assignment; write SLOT.FIELD=VALUE (3.strength=12) or prestige=N, turn=N");
}

}  // namespace

bool looksLikeAssignment(const std::string& text) { return text.find('=') != std::string::npos; }

result<setAssignment> parseAssignment(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        return malformed(text);
    }
    // Both views point into text, so whatever outlives the call is copied into a std::string. A
    // second "=" stays in the value.
    std::string_view target = std::string_view(text).substr(0, equals);
    const std::string_view valueText = std::string_view(text).substr(equals + 1);
    fieldAssignment assignment{text, std::nullopt, assignedField::strength, std::nullopt};

    if (const std::size_t dot = target.find('.'); dot != std::string_view::npos) {
        std::int64_t slot = 0;
        if (!parseSmallNumber(target.substr(0, dot), slot)) {
            return malformed(text);
        }
        if (slot < 1 || slot > layout::slotCount) {
            return error("'" + text + "': slots are 1 to " + std::to_string(layout::slotCount));
        }
        assignment.slot = slot;
        // A further dot stays in the name: "3.4.fuel=1" leaves "4.fuel", which is an unknown
        // field.
        target = target.substr(dot + 1);
    }
    bool known = false;
    for (const auto& [name, field] : fieldNames) {
        if (target == name) {
            assignment.field = field;
            known = true;
        }
    }
    if (!known) {
        return error("'" + text + "': unknown field '" + std::string(target) +
                     "'; the fields are strength, experience, fuel, ammo, equipment, transport, prestige and turn");
    }
    const bool unitField = assignment.field != assignedField::prestige && assignment.field != assignedField::turn;
    // Slot and field have to agree: "strength=12" lacks its slot, and "3.prestige=5" has one too
    // many.
    if (unitField != assignment.slot.has_value()) {
        return unitField ? error("'" + text + "': " + std::string(target) + " needs a slot, as in 3." +
                                 std::string(target) + "=...")
                         : error("'" + text + "': " + std::string(target) + " belongs to the whole save, not a slot");
    }
    std::int64_t value = 0;
    if (valueText == "full" && (assignment.field == assignedField::fuel || assignment.field == assignedField::ammo)) {
        // "full" leaves both value and typeName empty. After resolveAssignments, an empty value
        // can therefore mean nothing else.
        return setAssignment{assignment, std::nullopt};
    }
    if (assignment.field == assignedField::equipment || assignment.field == assignedField::transport) {
        if (assignment.field == assignedField::transport && valueText == "none") {
            // "none" is stored as type 0. For equipment the word gets no such treatment and goes
            // on as a possible type name.
            assignment.value = 0;
        } else if (parseSmallNumber(valueText, value)) {
            assignment.value = value;
        } else if (valueText.empty()) {
            return error("'" + text + "': give the type's number or name" +
                         std::string(assignment.field == assignedField::transport ? ", or none" : ""));
        } else {
            return setAssignment{assignment, std::string(valueText)};
        }
        return setAssignment{assignment, std::nullopt};
    }
    // A negative number is read, so that its message names the range.
    const bool negative = !valueText.empty() && valueText.front() == '-';
    if (!parseSmallNumber(negative ? valueText.substr(1) : valueText, value)) {
        // Leans on the order of assignedField: strength and experience must stand before fuel, so
        // that " or full" is offered just for fuel and ammo. Equipment and transport have returned
        // by now.
        return error("'" + text + "': the value must be a whole number" +
                     std::string(unitField && assignment.field >= assignedField::fuel ? " or full" : ""));
    }
    assignment.value = negative ? -value : value;
    return setAssignment{assignment, std::nullopt};
}

result<std::vector<fieldAssignment>> resolveAssignments(std::span<const setAssignment> assignments, gameData& data) {
    std::vector<fieldAssignment> resolved;
    // Loaded even when no operand names a type, so a failed load ends the call in every case.
    if (auto loaded = data.loadEquipment(); !loaded) {
        return std::move(loaded).err();
    }
    for (const setAssignment& one : assignments) {
        resolved.push_back(one.assignment);
        if (one.typeName) {
            const auto id = findEquipment(data, *one.typeName);
            if (!id) {
                return error(one.assignment.text + ": " + id.err().text());
            }
            // Changes the copy, not the command's own assignment, so the same list can be resolved
            // again with the next save's data.
            resolved.back().value = *id;
        }
    }
    return resolved;
}

}  // namespace vorlitane
