#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "savegame/file_set.h"
#include "support/save_builder.h"

// Game files for the tests of equipment changes: a few types of each kind
// that the rules tell apart, over makeEquipmentFile's filling.
namespace vorlitane::testing {

struct equipmentDescription {
    std::uint16_t type;
    std::string_view name;
    std::uint8_t unitClass;
    std::uint8_t movement;
    std::uint8_t fuel;
    std::uint8_t ammunition;
    std::uint8_t cost;  // the price is 12 times this
};

// Writes `described` into its record of an equipment file.
void describeEquipment(std::vector<std::uint8_t>& equipment, const equipmentDescription& described);

namespace upgrade {
// Tanks (class 1, tracked).
inline constexpr std::uint16_t panzerII = 11;   // fuel 40, ammunition 8, price 120
inline constexpr std::uint16_t panzerIV = 12;   // fuel 30, ammunition 6, price 240
inline constexpr std::uint16_t panzer38t = 13;  // fuel 60, ammunition 12, price 60
// Infantry (class 0, leg, no fuel of its own).
inline constexpr std::uint16_t rifles = 21;    // ammunition 5, price 96
inline constexpr std::uint16_t pioneers = 22;  // ammunition 3, price 144
// Anti-tank (class 3): towed and tracked.
inline constexpr std::uint16_t pak36 = 31;   // towed, no fuel, ammunition 7, price 108
inline constexpr std::uint16_t marder = 32;  // tracked, fuel 35, ammunition 9, price 264
// Transports.
inline constexpr std::uint16_t opel = 52;       // class 15, wheeled, fuel 50
inline constexpr std::uint16_t halftrack = 53;  // class 15, half-tracked, fuel 45
inline constexpr std::uint16_t ju52 = 54;       // class 16, air
inline constexpr std::uint16_t uboat = 61;      // class 11, naval
// Records no change may pick.
inline constexpr std::uint16_t unnamed = 70;     // class 1, no name
inline constexpr std::uint16_t oddClass = 71;    // class 40
inline constexpr std::uint16_t freeTank = 72;    // class 1, price 0
inline constexpr std::uint16_t oddMover = 73;    // class 1, movement type 9
inline constexpr std::uint16_t unknownOwn = 74;  // class 200, as a unit's own equipment
}  // namespace upgrade

// makeGameFiles(limits) with the types of `upgrade`.
memoryFileSet makeUpgradeGameFiles(const scenarioBytes& limits);

}  // namespace vorlitane::testing
