/*
 * Turns the raw bytes of the equipment database into typed records and finds them by class or
 * name. equipmentTypeOf decodes one record from the bytes that gameData holds, listEquipment runs
 * it over the whole database, and typeDescription puts a decoded type into words. parseClass and
 * findEquipment go the other way, from a player's text to a number, both ignoring letter case.
 * Nothing here loads the database: until loadEquipment has succeeded on the gameData passed in,
 * lists come out empty and name lookups fail.
 */
#include "savegame/equipment_types.h"

#include <array>
#include <cctype>

namespace vorlitane {

namespace {

// The index is the class number, so the order must not change. Too few names would still compile
// and leave empty ones at the end, which parseClass would then match with an empty text.
constexpr std::array<std::string_view, classCount> classNames{
    "infantry",    "tank",          "recon",   "anti-tank",       "artillery",     "anti-aircraft",
    "air defence", "fortification", "fighter", "tactical bomber", "level bomber",  "submarine",
    "destroyer",   "capital ship",  "carrier", "land transport",  "air transport", "sea transport",
};

constexpr std::array<std::string_view, movementCount> movementNames{
    "tracked", "half-tracked", "wheeled", "leg", "towed", "air", "naval", "all-terrain",
};

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, and a plain char above 127
        // can be negative, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

equipmentType equipmentTypeOf(const gameData& data, std::int64_t id) {
    // Two bytes precede the records, so type 14 starts at 2 + 14 * 50 = 702. subspan does not
    // check its bounds: an id out of range or an unloaded database would reach outside the bytes.
    const auto record =
        data.equipmentData().subspan(2 + static_cast<std::size_t>(id) * equipmentRecordSize, equipmentRecordSize);
    equipmentType type;
    type.id = id;
    type.name = data.equipmentName(id);
    type.unitClass = record[equipmentClassByte];
    type.movement = record[equipmentMovementByte];
    type.fuel = record[equipmentFuelByte];
    type.ammunition = record[equipmentAmmunitionByte];
    type.price = record[equipmentCostByte] * prestigePerCost;
    type.firstMonth = record[equipmentFirstMonthByte];
    type.firstYear = 1900 + record[equipmentFirstYearByte];
    type.lastYear = 1900 + record[equipmentLastYearByte];
    return type;
}

std::vector<equipmentType> listEquipment(const gameData& data, std::optional<std::int64_t> unitClass) {
    std::vector<equipmentType> types;
    for (std::int64_t id = 1; id < data.equipmentTypeCount(); ++id) {
        equipmentType type = equipmentTypeOf(data, id);
        if (!type.name.empty() && (!unitClass || type.unitClass == *unitClass)) {
            types.push_back(std::move(type));
        }
    }
    return types;
}

std::string_view className(std::int64_t unitClass) {
    return unitClass >= 0 && unitClass < classCount ? classNames[static_cast<std::size_t>(unitClass)] : "";
}

std::string_view movementName(std::int64_t movement) {
    return movement >= 0 && movement < movementCount ? movementNames[static_cast<std::size_t>(movement)] : "";
}

std::string typeDescription(const equipmentType& type) {
    const std::string name = type.name.empty() ? "(no name)" : type.name;
    const std::string_view known = className(type.unitClass);
    return std::to_string(type.id) + " " + name + " (class " + std::to_string(type.unitClass) + ", " +
           (known.empty() ? std::string("no class of the game") : std::string(known)) + ")";
}

result<std::int64_t> parseClass(std::string_view text) {
    for (std::int64_t number = 0; number < classCount; ++number) {
        // The number is compared as text, so "8" and "Fighter" both give 8, while "08" is refused.
        if (text == std::to_string(number) || sameLetters(text, className(number))) {
            return number;
        }
    }
    return error("unknown class '" + std::string(text) + "'; the classes are 0 to 17 or their names (" +
                 std::string(classNames[0]) + ", " + std::string(classNames[1]) + ", ..., " +
                 std::string(classNames[classCount - 1]) + ")");
}

result<std::int64_t> findEquipment(const gameData& data, std::string_view name) {
    std::vector<std::int64_t> found;
    for (std::int64_t id = 1; id < data.equipmentTypeCount(); ++id) {
        // Without the test for an empty name, an empty text would match the records that have no
        // name.
        if (!name.empty() && sameLetters(data.equipmentName(id), name)) {
            found.push_back(id);
        }
    }
    if (found.empty()) {
        return error("no equipment named '" + std::string(name) + "' (pgsave equipment lists them)");
    }
    if (found.size() > 1) {
        std::string ids;
        for (const std::int64_t id : found) {
            ids += (ids.empty() ? "" : ", ") + std::to_string(id);
        }
        return error("several types are named '" + std::string(name) + "' (" + ids + "); give the number");
    }
    return found.front();
}

}  // namespace vorlitane
