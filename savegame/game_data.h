#pragma once

// The game's equipment database and scenario definitions, read from a file
// set (built in, carried in an editor's data area, or a game folder) and
// checked once: what validation and the edits look up per unit type and per
// scenario.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "savegame/file_set.h"

namespace vorlitane {

inline constexpr std::size_t equipmentFileSize = 21252;
inline constexpr std::size_t equipmentRecordSize = 50;
inline constexpr std::size_t equipmentFuelByte = 37;
inline constexpr std::size_t equipmentAmmunitionByte = 38;
inline constexpr std::size_t equipmentNameSize = 20;  // record bytes 0 to 19, NUL-padded

struct scenarioLimits {
    std::int64_t scenario = 0;
    std::int64_t primarySlots = 0;
    std::int64_t secondarySlots = 0;
    std::int64_t scenarioByte20 = 0;
    std::int64_t turnLimit = 0;

    friend bool operator==(const scenarioLimits&, const scenarioLimits&) = default;
};

// The game's equipment database and scenario definitions, read from a file set.
// The program uses one instance over the built-in files; tests make their own
// over other file sets.
class gameData {
public:
    explicit gameData(const fileSet& files) : files_(&files) {}

    // Loads and checks the equipment database once; later calls return at once.
    result<void> loadEquipment();
    // Reads a scenario definition afresh on every call.
    result<scenarioLimits> loadScenario(std::int64_t number) const;

    // Empty until loadEquipment succeeded.
    std::span<const std::uint8_t> equipmentData() const { return equipment_; }
    // Valid type numbers are 1 to this minus 1.
    std::int64_t equipmentTypeCount() const;
    // Bytes of equipment record `type`, which must be below equipmentTypeCount().
    std::uint8_t fullFuel(std::int64_t type) const;
    std::uint8_t fullAmmunition(std::int64_t type) const;
    // The type's name as stored: the record's name bytes up to the first NUL.
    std::string equipmentName(std::int64_t type) const;

private:
    const fileSet* files_;
    std::vector<std::uint8_t> equipment_;
};

// The process-wide game data over builtinFiles().
gameData& builtinGameData();

result<void> loadEquipment();
result<scenarioLimits> loadScenario(std::int64_t number);

}  // namespace vorlitane
