/*
 * Supplies the headings and the text cells of the equipment list, both as arrays in the order of
 * equipmentColumn.
 */
#include "report/equipment_table.h"

namespace vorlitane {

const std::array<std::string_view, equipmentColumnCount>& equipmentColumns() {
    // Static, so that the returned reference stays valid after the call.
    static constexpr std::array<std::string_view, equipmentColumnCount> columns{"Id",   "Name", "Class", "Movement",
                                                                                "Fuel", "Ammo", "Price", "Years"};
    return columns;
}

std::array<std::string, equipmentColumnCount> equipmentCells(const equipmentType& type) {
    const std::string_view unitClass = className(type.unitClass);
    const std::string_view movement = movementName(type.movement);
    // The cells match the headings by position alone: a column added or moved needs the same
    // change in equipmentColumn and equipmentColumns().
    return {
        std::to_string(type.id),
        type.name,
        std::to_string(type.unitClass) + (unitClass.empty() ? "" : " " + std::string(unitClass)),
        movement.empty() ? std::to_string(type.movement) : std::string(movement),
        std::to_string(type.fuel),
        std::to_string(type.ammunition),
        std::to_string(type.price),
        std::to_string(type.firstMonth) + "/" + std::to_string(type.firstYear) + "-" + std::to_string(type.lastYear)};
}

}  // namespace vorlitane
