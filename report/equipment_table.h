#pragma once

#include <array>
#include <string>
#include <string_view>

#include "savegame/equipment_types.h"

// The columns in which pgsave equipment and the units window's equipment
// list show a type, in one wording.
namespace vorlitane {

inline constexpr std::size_t equipmentColumnCount = 8;
// The columns' positions.
enum equipmentColumn : std::size_t {
    columnId,
    columnName,
    columnClass,
    columnMovement,
    columnFuel,
    columnAmmo,
    columnPrice,
    columnYears
};

// "Id", "Name", "Class", "Movement", "Fuel", "Ammo", "Price", "Years".
const std::array<std::string_view, equipmentColumnCount>& equipmentColumns();

// The type's cells under those columns: "14", "Standin Tank 02", "1 tank",
// "tracked", "42", "8", "540", "5/1936-1940". A byte outside the game's
// classes or movements shows its number alone.
std::array<std::string, equipmentColumnCount> equipmentCells(const equipmentType& type);

}  // namespace vorlitane
