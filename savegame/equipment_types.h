#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "savegame/game_data.h"

// The equipment database read type by type: what a unit may be changed into,
// and the list that pgsave and the units window show.
namespace vorlitane {

inline constexpr std::size_t equipmentClassByte = 20;
inline constexpr std::size_t equipmentMovementByte = 35;
inline constexpr std::size_t equipmentCostByte = 41;  // the price in prestige / 12
inline constexpr std::size_t equipmentFirstMonthByte = 46;
inline constexpr std::size_t equipmentFirstYearByte = 47;  // years after 1900
inline constexpr std::size_t equipmentLastYearByte = 48;
inline constexpr std::int64_t prestigePerCost = 12;

inline constexpr std::int64_t classCount = 18;  // classes 0 to 17
inline constexpr std::int64_t landTransportClass = 15;
inline constexpr std::int64_t firstTransportClass = 15;  // 15 to 17: land, air and sea transports
inline constexpr std::int64_t movementLeg = 3;
inline constexpr std::int64_t movementTowed = 4;
inline constexpr std::int64_t movementCount = 8;  // movement types 0 to 7

struct equipmentType {
    std::int64_t id = 0;
    std::string name;  // empty: the record names no equipment
    std::int64_t unitClass = 0;
    std::int64_t movement = 0;
    std::int64_t fuel = 0;
    std::int64_t ammunition = 0;
    std::int64_t price = 0;  // in prestige: the cost byte times 12
    std::int64_t firstMonth = 0;
    std::int64_t firstYear = 0;  // 1935...
    std::int64_t lastYear = 0;

    bool knownClass() const { return unitClass >= 0 && unitClass < classCount; }
    bool isTransport() const { return unitClass >= firstTransportClass && unitClass < classCount; }
    bool takesTransport() const { return movement == movementLeg || movement == movementTowed; }
};

// Type `id` of the loaded database; `id` must be below equipmentTypeCount().
equipmentType equipmentTypeOf(const gameData& data, std::int64_t id);

// Every type from 1 up that has a name, by id; with `unitClass`, that class's only.
std::vector<equipmentType> listEquipment(const gameData& data, std::optional<std::int64_t> unitClass = std::nullopt);

// "tank", "land transport"...; empty outside 0 to 17.
std::string_view className(std::int64_t unitClass);
// "tracked", "leg"...; empty outside 0 to 7.
std::string_view movementName(std::int64_t movement);

// "14 Standin Tank 02 (class 1, tank)": a type as refusals name it.
std::string typeDescription(const equipmentType& type);

// A class by its number or its name, as the player writes it ("1", "tank",
// "anti-tank", "land transport").
result<std::int64_t> parseClass(std::string_view text);

// The type named `name` (letter case aside); refused when none or several
// types carry it.
result<std::int64_t> findEquipment(const gameData& data, std::string_view name);

}  // namespace vorlitane
