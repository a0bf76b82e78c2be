/*
 * Reads the equipment database and the scenario limits from a file set and checks them before use.
 * The equipment file is copied into the object once, and the per-type lookups index that copy
 * without checks, so loadEquipment must succeed before them. Scenario definitions are not kept.
 * The free functions at the end work on one shared instance.
 */
#include "savegame/game_data.h"

#include <cstddef>
#include <string>

namespace vorlitane {

namespace {

constexpr std::size_t scenarioMinimumSize = 34;
constexpr std::int64_t firstScenario = 1;
constexpr std::int64_t lastScenario = 38;

std::string scenarioPath(std::int64_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 3) {
        digits.insert(0, 3 - digits.size(), '0');
    }
    return "scenarios/GAME" + digits + ".SCN";
}

}  // namespace

result<void> gameData::loadEquipment() {
    // Bytes are stored only after the size check below, so not empty means loaded and checked;
    // after a failure the next call tries again.
    if (!equipment_.empty()) {
        return success();
    }
    auto file = files_->read("PANZEQUP.EQP");
    if (!file) {
        return std::move(file).err();
    }
    if (file->size() != equipmentFileSize) {
        return error("unexpected equipment database size");
    }
    equipment_.assign(file->begin(), file->end());
    return success();
}

result<scenarioLimits> gameData::loadScenario(std::int64_t number) const {
    if (number < firstScenario || number > lastScenario) {
        return error("scenario " + std::to_string(number) + " is not supported by the built-in original-game database");
    }
    const std::string path = scenarioPath(number);
    auto file = files_->read(path);
    if (!file) {
        return error::wrap("cannot find scenario definition", std::move(file).err());
    }
    const std::span<const std::uint8_t> bytes = *file;
    // This makes the reads of bytes 18 to 21 below safe from running past the end.
    if (bytes.size() < scenarioMinimumSize) {
        return error("invalid scenario definition " + path);
    }
    const std::int64_t primary = bytes[18];
    const std::int64_t secondary = bytes[19];
    const std::int64_t byte20 = bytes[20];
    const std::int64_t turnLimit = bytes[21];
    if (primary == 0 || primary > 80 || secondary > 92 || turnLimit == 0 || turnLimit > 99) {
        return error("invalid limits in scenario " + std::to_string(number));
    }
    return scenarioLimits{number, primary, secondary, byte20, turnLimit};
}

std::int64_t gameData::equipmentTypeCount() const {
    // The size is unsigned, so subtracting 2 from an empty database would wrap round. A loaded one
    // gives (21252 - 2) / 50 = 425, that is types 1 to 424.
    if (equipment_.size() < 2) {
        return 0;
    }
    return static_cast<std::int64_t>((equipment_.size() - 2) / equipmentRecordSize);
}

std::uint8_t gameData::fullFuel(std::int64_t type) const {
    return equipment_[2 + static_cast<std::size_t>(type) * equipmentRecordSize + equipmentFuelByte];
}

std::uint8_t gameData::fullAmmunition(std::int64_t type) const {
    return equipment_[2 + static_cast<std::size_t>(type) * equipmentRecordSize + equipmentAmmunitionByte];
}

std::string gameData::equipmentName(std::int64_t type) const {
    const std::size_t record = 2 + static_cast<std::size_t>(type) * equipmentRecordSize;
    const std::string name(equipment_.begin() + static_cast<std::ptrdiff_t>(record),
                           equipment_.begin() + static_cast<std::ptrdiff_t>(record + equipmentNameSize));
    // A name that fills all 20 bytes has no NUL; find then gives npos and substr keeps the whole
    // name.
    return name.substr(0, name.find('\0'));
}

gameData& builtinGameData() {
    static gameData data(builtinFiles());
    return data;
}

result<void> loadEquipment() { return builtinGameData().loadEquipment(); }

result<scenarioLimits> loadScenario(std::int64_t number) { return builtinGameData().loadScenario(number); }

}  // namespace vorlitane
