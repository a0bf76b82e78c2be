/*
 * Works out which equipment types a selection of units can change to, sorts such a list and prices
 * one choice from it. The choice and the price both find units by slot in the validated save and
 * pass over those of strength 0, so they cover the same units. They differ on a slot without a
 * unit: the choice is refused, while the price counts nothing for it. No state is kept between the
 * calls.
 */
#include "report/equipment_choice.h"

#include <algorithm>
#include <utility>

#include "report/equipment_table.h"

namespace vorlitane {

namespace {

// Folds A to Z only, whatever the locale; other bytes stay as they are.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

// The pointer leads into `save.units`, so it holds only while that vector is unchanged; null when
// no unit has the slot.
const unit* unitIn(const validatedSave& save, std::int64_t slot) {
    const auto found =
        std::find_if(save.units.begin(), save.units.end(), [slot](const unit& listed) { return listed.slot == slot; });
    return found == save.units.end() ? nullptr : &*found;
}

}  // namespace

result<equipmentChoice> equipmentChoiceFor(const validatedSave& save, std::span<const std::int64_t> slots,
                                           const gameData& data) {
    if (slots.empty()) {
        return error("Select one or more units in the list first.");
    }
    // The distinct classes, in the order in which the selection first meets them.
    std::vector<std::int64_t> classes;
    for (const std::int64_t slot : slots) {
        const unit* listed = unitIn(save, slot);
        if (listed == nullptr) {
            return error("Slot " + std::to_string(slot) + " holds no current unit of this scenario.");
        }
        // Left as they are, as by every other command on active units.
        if (listed->strength == 0) {
            continue;
        }
        const std::int64_t unitClass = equipmentTypeOf(data, listed->typeID).unitClass;
        if (std::find(classes.begin(), classes.end(), unitClass) == classes.end()) {
            classes.push_back(unitClass);
        }
    }
    if (classes.empty()) {
        return error("All the selected units are destroyed; revive them before changing their equipment.");
    }
    const auto named = [](std::int64_t unitClass) {
        const std::string_view name = className(unitClass);
        return name.empty() ? "class " + std::to_string(unitClass) : std::string(name);
    };
    if (classes.size() > 1) {
        std::string names;
        for (std::size_t i = 0; i < classes.size(); ++i) {
            // Three classes a, b, c are joined as "a, b and c": nothing before the first, " and "
            // before the last.
            names += (i == 0 ? "" : i + 1 == classes.size() ? " and " : ", ") + named(classes[i]);
        }
        return error("The selected units are of different classes (" + names +
                     "). Equipment changes within a class: select units of one class.");
    }
    const std::int64_t unitClass = classes.front();
    if (className(unitClass).empty() || unitClass >= firstTransportClass) {
        return error("The selected units are of " + named(unitClass) + ", which takes no other equipment.");
    }
    equipmentChoice choice{unitClass, listEquipment(data, unitClass)};
    // The price tells a choice the game could not offer; so does the movement.
    std::erase_if(choice.types,
                  [](const equipmentType& type) { return type.price == 0 || movementName(type.movement).empty(); });
    return choice;
}

void sortEquipment(std::vector<equipmentType>& types, std::size_t column, bool descending) {
    // A three-way result lets the sort below tell a tie from an order, which a plain less-than
    // would not.
    const auto order = [](const auto& a, const auto& b) { return a < b ? -1 : b < a ? 1 : 0; };
    const auto compare = [&](const equipmentType& a, const equipmentType& b) {
        switch (column) {
        case columnName:
            return order(lowerCase(a.name), lowerCase(b.name));
        case columnMovement:
            return order(a.movement, b.movement);
        case columnFuel:
            return order(a.fuel, b.fuel);
        case columnAmmo:
            return order(a.ammunition, b.ammunition);
        case columnPrice:
            return order(a.price, b.price);
        case columnYears:
            // The year goes first in the pair, so 5/1936 sorts before 3/1937.
            return order(std::pair(a.firstYear, a.firstMonth), std::pair(b.firstYear, b.firstMonth));
        // The id and class columns end here as ties, which the sort then settles by id.
        default:
            return 0;
        }
    };
    std::sort(types.begin(), types.end(), [&](const equipmentType& a, const equipmentType& b) {
        const int by = compare(a, b);
        if (by != 0) {
            return descending ? by > 0 : by < 0;
        }
        // Ties stay in rising id order even when descending, unless the id is itself the sorted
        // column. Two strict comparisons are used because negating the ascending result would make
        // equal elements precede each other, which std::sort does not allow.
        return descending && column == columnId ? a.id > b.id : a.id < b.id;
    });
}

std::int64_t choicePrice(const validatedSave& save, std::span<const std::int64_t> slots, const equipmentType& type,
                         const gameData& data) {
    std::int64_t price = 0;
    for (const std::int64_t slot : slots) {
        if (const unit* listed = unitIn(save, slot);
            listed != nullptr && listed->strength != 0 && listed->typeID != type.id) {
            // The floor of 0 applies to each unit: for a type priced 300, units priced 200 and 450
            // cost 100 + 0, so the dearer unit does not pay for the other.
            price += std::max<std::int64_t>(0, type.price - equipmentTypeOf(data, listed->typeID).price);
        }
    }
    return price;
}

std::string payLabel(std::int64_t price) { return "Pay the price in prestige (" + std::to_string(price) + ")"; }

}  // namespace vorlitane
