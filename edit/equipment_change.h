#pragma once

#include <cstdint>
#include <optional>

#include "base/result.h"
#include "savegame/game_data.h"
#include "savegame/validate.h"

// A unit's equipment and transport changed as the game's upgrade changes
// them: within the unit's class, its fuel and ammunition no higher than the
// new equipment holds, its transport kept only where the new equipment can
// use one. Both front ends change equipment through assignFields, which
// applies these rules.
namespace vorlitane {

// Whether an equipment change is paid for in prestige at the list prices.
enum class equipmentPayment { none, prestige };

// What one unit's equipment and transport are to become.
struct equipmentOrder {
    std::optional<std::int64_t> typeID;       // none: the unit keeps its equipment
    std::optional<std::int64_t> transportID;  // none: kept where the equipment takes one; 0: taken away
};

// The unit after the change.
struct changedEquipment {
    unit after;  // the new typeID and transportID
    std::uint8_t fuel = 0;
    std::uint8_t ammunition = 0;
    // With equipmentPayment::prestige, what the change costs: the difference
    // of the two list prices, 0 when the new equipment is not dearer.
    std::int64_t price = 0;
};

// Checks `order` for the listed unit `current`, whose record holds `fuel`
// and `ammunition` now, and tells what the unit becomes. Refused, with the
// slot and both types named: a destroyed unit; a type out of the database's
// range, without a name, of a class outside 0 to 17 or of a transport class,
// or of another class than the unit's own; a type without a price; a
// transport that is no land transport (class 15), or given to equipment that
// neither moves by leg nor is towed. Fuel and ammunition above the new full
// amounts (as refuelling computes them) come down to them; strength and
// experience are no part of it.
result<changedEquipment> changeEquipment(const unit& current, std::uint8_t fuel, std::uint8_t ammunition,
                                         const equipmentOrder& order, equipmentPayment payment, const gameData& data);

}  // namespace vorlitane
