/*
 * Works out what one unit becomes when a change of its equipment or transport is ordered, or why
 * the order is refused. changeEquipment settles the equipment first, through newEquipment, and
 * hands the result to transportAfter, since the transport that may stay depends on the equipment
 * the unit will have. Both look up ordered numbers through typeInRange. No save is written here:
 * the outcome is a copy of the unit with its fuel, ammunition and price beside it, and each
 * refusal opens with the unit's slot.
 */
#include "edit/equipment_change.h"

#include <algorithm>
#include <string>

#include "edit/edit_actions.h"
#include "savegame/equipment_types.h"

namespace vorlitane {

namespace {

std::string inSlot(const unit& current) { return "slot " + std::to_string(current.slot) + ": "; }

result<equipmentType> typeInRange(const unit& current, std::int64_t id, const gameData& data) {
    const std::int64_t count = data.equipmentTypeCount();
    // The count includes entry 0, which cannot be ordered: with a count of 500 the accepted
    // numbers are 1 to 499.
    if (id < 1 || id >= count) {
        return error(inSlot(current) + "there is no equipment type " + std::to_string(id) +
                     " (the database holds 1 to " + std::to_string(count - 1) + ")");
    }
    return equipmentTypeOf(data, id);
}

result<equipmentType> newEquipment(const unit& current, std::int64_t id, const gameData& data) {
    auto chosen = typeInRange(current, id, data);
    if (!chosen) {
        return chosen;
    }
    const equipmentType own = equipmentTypeOf(data, current.typeID);
    const std::string change = inSlot(current) + typeDescription(own) + " cannot become " + typeDescription(*chosen);
    // Records the game could not offer are refused rather than guessed at.
    if (chosen->name.empty() || !chosen->knownClass()) {
        return error(change + ": the database holds no usable equipment there");
    }
    // The comparison of classes further down means something only when the unit's own class is
    // known.
    if (!own.knownClass()) {
        return error(change + ": the unit's own equipment has a class this program does not know");
    }
    if (chosen->isTransport()) {
        return error(change + ": a transport is never a unit's own equipment");
    }
    if (chosen->unitClass != own.unitClass) {
        return error(change + ": equipment changes within its class only");
    }
    if (movementName(chosen->movement).empty()) {
        return error(change + ": its movement type " + std::to_string(chosen->movement) +
                     " is unknown to this program");
    }
    // Refused even when nothing is to be paid, since the kind of payment is not passed in here.
    if (chosen->price == 0) {
        return error(change + ": the database gives it no price");
    }
    return chosen;
}

result<std::int64_t> transportAfter(const unit& current, const equipmentType& equipment,
                                    std::optional<std::int64_t> ordered, const gameData& data) {
    // Without an order the present transport stays if the type number is unchanged or the new
    // equipment takes one; otherwise the result is 0, no transport.
    if (!ordered) {
        // The game's trucks tow guns and carry soldiers, nothing else.
        return equipment.id == current.typeID || equipment.takesTransport() ? current.transportID : 0;
    }
    // Has to be answered before typeInRange, which refuses 0 as a type.
    if (*ordered == 0) {
        return 0;
    }
    auto transport = typeInRange(current, *ordered, data);
    if (!transport) {
        return std::move(transport).err();
    }
    if (transport->name.empty() || transport->unitClass != landTransportClass) {
        return error(inSlot(current) + typeDescription(*transport) + " is no land transport (class " +
                     std::to_string(landTransportClass) + ", " + std::string(className(landTransportClass)) + ") for " +
                     typeDescription(equipment));
    }
    if (!equipment.takesTransport()) {
        const std::string_view moves = movementName(equipment.movement);
        return error(inSlot(current) + typeDescription(equipment) + " moves " +
                     (moves.empty() ? "in a way unknown to this program" : std::string(moves)) +
                     "; only equipment that moves by leg or is towed takes a transport such as " +
                     typeDescription(*transport));
    }
    return *ordered;
}

}  // namespace

result<changedEquipment> changeEquipment(const unit& current, std::uint8_t fuel, std::uint8_t ammunition,
                                         const equipmentOrder& order, equipmentPayment payment, const gameData& data) {
    if (current.strength == 0) {
        return error(inSlot(current) + "the unit is destroyed; revive it first");
    }
    // Kept apart from `equipment`, which an order replaces, because the price below is the
    // difference between the two.
    const equipmentType own = equipmentTypeOf(data, current.typeID);
    equipmentType equipment = own;
    if (order.typeID) {
        auto chosen = newEquipment(current, *order.typeID, data);
        if (!chosen) {
            return std::move(chosen).err();
        }
        equipment = std::move(*chosen);
    }
    auto transport = transportAfter(current, equipment, order.transportID, data);
    if (!transport) {
        return std::move(transport).err();
    }

    changedEquipment changed{current, fuel, ammunition, 0};
    if (equipment.id == current.typeID && *transport == current.transportID) {
        return changed;  // what the unit has is no change, whatever its bytes hold
    }
    // Both numbers go into the copy before refuelledFuel reads it, so that the fuel limit is that
    // of the unit as it becomes.
    changed.after.typeID = equipment.id;
    changed.after.transportID = *transport;
    // Amounts only come down: 50 fuel with a new full amount of 40 becomes 40, while 30 stays 30
    // and is not topped up.
    changed.fuel = std::min(fuel, refuelledFuel(changed.after, data));
    changed.ammunition = std::min(ammunition, data.fullAmmunition(equipment.id));
    // A change of transport alone leaves the price at 0.
    if (payment == equipmentPayment::prestige && equipment.id != own.id) {
        if (own.price == 0) {
            return error(inSlot(current) + typeDescription(own) +
                         " has no price in the database, so the change has none to pay");
        }
        // Going from a price of 240 to 300 costs 60; going from 300 to 240 costs 0, and nothing is
        // paid back.
        changed.price = std::max<std::int64_t>(0, equipment.price - own.price);
    }
    return changed;
}

}  // namespace vorlitane
