#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"

// What the editor reads from a save: validateSave checks the bytes of a whole
// save and lists its current units; inspectSave reads the file first.
namespace vorlitane {

// One current unit found in a save.
struct unit {
    std::int64_t slot = 0;
    std::int64_t offset = 0;    // of the slot's 49-byte record in the file
    std::uint8_t strength = 0;  // 0: destroyed
    std::int64_t experience = 0;
    std::int64_t typeID = 0;
    std::int64_t transportID = 0;  // 0: no transport

    friend bool operator==(const unit&, const unit&) = default;
};

struct saveSummary {
    std::int64_t scenario = 0;
    std::int64_t primarySlots = 0;
    std::int64_t secondarySlots = 0;
    std::int64_t scenarioByte20 = 0;
    std::int64_t turnLimit = 0;
    std::int64_t turnsLeft = 0;
    std::int64_t currentTurn = 0;
    std::int64_t activeUnits = 0;
    std::int64_t destroyedUnits = 0;
    std::int64_t skippedSlots = 0;

    friend bool operator==(const saveSummary&, const saveSummary&) = default;
};

struct validatedSave {
    std::vector<unit> units;  // ascending slot order, never empty
    saveSummary summary;
};

// Checks a whole save against the layout and its scenario's limits. Only reads
// `bytes`.
result<validatedSave> validateSave(std::span<const std::uint8_t> bytes, gameData& data = builtinGameData());

// Reads the save at `path` and validates it; file errors come back unchanged.
result<saveSummary> inspectSave(const std::string& path, fileSystem& files = systemFileSystem(),
                                gameData& data = builtinGameData());

}  // namespace vorlitane
