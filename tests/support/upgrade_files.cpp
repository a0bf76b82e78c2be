/*
 * Builds an in-memory set of game files whose equipment file holds the sixteen types that tests of
 * equipment changes pick from. makeUpgradeGameFiles takes a ready-filled equipment file and
 * overwrites single records through describeEquipment, so a type outside its table keeps the
 * filling it had.
 */
#include "support/upgrade_files.h"

#include <algorithm>
#include <utility>

#include "savegame/equipment_types.h"

namespace vorlitane::testing {

void describeEquipment(std::vector<std::uint8_t>& equipment, const equipmentDescription& described) {
    nameEquipment(equipment, described.type, described.name);
    // Records lie one after another behind two leading bytes, so type 11 starts at 2 + 11 *
    // equipmentRecordSize. The vector must already reach to the end of that record, since the
    // writes below go straight through the iterator.
    const auto record = equipment.begin() + static_cast<std::ptrdiff_t>(2 + described.type * equipmentRecordSize);
    record[equipmentClassByte] = described.unitClass;
    record[equipmentMovementByte] = described.movement;
    record[equipmentFuelByte] = described.fuel;
    record[equipmentAmmunitionByte] = described.ammunition;
    record[equipmentCostByte] = described.cost;
}

memoryFileSet makeUpgradeGameFiles(const scenarioBytes& limits) {
    using namespace upgrade;
    constexpr std::uint8_t tracked = 0, halfTracked = 1, wheeled = 2, leg = 3, towed = 4, air = 5, naval = 6;
    const equipmentDescription types[] = {
        {panzerII, "Pz II", 1, tracked, 40, 8, 10},
        {panzerIV, "Pz IV", 1, tracked, 30, 6, 20},
        {panzer38t, "Pz 38t", 1, tracked, 60, 12, 5},
        {rifles, "Rifles", 0, leg, 0, 5, 8},
        {pioneers, "Pioneers", 0, leg, 0, 3, 12},
        {pak36, "PaK 36", 3, towed, 0, 7, 9},
        {marder, "Marder", 3, tracked, 35, 9, 22},
        {opel, "Opel 6700", 15, wheeled, 50, 0, 4},
        {halftrack, "SdKfz 251", 15, halfTracked, 45, 0, 6},
        {ju52, "Ju 52", 16, air, 100, 0, 10},
        {uboat, "U-boat", 11, naval, 90, 10, 30},
        {unnamed, "", 1, tracked, 30, 6, 20},
        {oddClass, "Odd", 40, tracked, 30, 6, 20},
        {freeTank, "Free Tank", 1, tracked, 30, 6, 0},
        {oddMover, "Odd Mover", 1, 9, 30, 6, 20},
        {unknownOwn, "Unknown", 200, tracked, 30, 6, 20},
    };
    auto files = makeGameFiles(limits);
    auto equipment = makeEquipmentFile();
    for (const equipmentDescription& described : types) {
        describeEquipment(equipment, described);
    }
    // The vector is moved in, so every record has to be written before this point.
    files.put("PANZEQUP.EQP", std::move(equipment));
    return files;
}

}  // namespace vorlitane::testing
