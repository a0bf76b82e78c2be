/*
 * Turns the bytes of a whole save into a summary and a list of its current units. inspectSave
 * reads the file and hands the bytes to validateSave, which loads the equipment, then the scenario
 * chosen by one byte of the save, and judges the turn counter and the unit slots by both. Apart
 * from that scenario byte, offsets count back from the end of the file, so the length checks must
 * precede the first read. The first failure ends the check, and no partial result is returned.
 */
#include "savegame/validate.h"

#include <string>
#include <utility>

#include "savegame/save_layout.h"

namespace vorlitane {

namespace {

// The save itself breaks the layout, as opposed to the game data or the disk.
error invalidSave(std::string message) { return error(std::move(message), errorCode::invalidSave); }

// Low byte first: 0x2C 0x01 gives 300. It reads offset + 1 unchecked, so the span must reach that
// far.
std::int64_t readUnsigned16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::int64_t>(bytes[offset]) | (static_cast<std::int64_t>(bytes[offset + 1]) << 8);
}

// Secondary slots are numbered on from 80: with 5 of them, slots 81 to 85 are current and 86 is
// not.
bool isCurrentSlot(std::int64_t slot, const scenarioLimits& limits) {
    if (slot <= layout::primaryRangeSize) {
        return slot <= limits.primarySlots;
    }
    return slot - layout::primaryRangeSize <= limits.secondarySlots;
}

}  // namespace

result<validatedSave> validateSave(std::span<const std::uint8_t> bytes, gameData& data) {
    if (auto loaded = data.loadEquipment(); !loaded) {
        return std::move(loaded).err();
    }
    const std::size_t length = bytes.size();
    // Offsets are unsigned: for a shorter file, length - 24005 would wrap to a huge value and pass
    // the next check.
    if (length < layout::unitTableFromEnd) {
        return invalidSave("file size does not match the original Panzer General save format");
    }
    // Keeps the scenario byte at 196 ahead of the unit table; the shortest length accepted is
    // 24005 + 197 = 24202.
    if (layout::unitTableOffset(length) < layout::minimumUnitTableOffset) {
        return invalidSave("save file is too short");
    }
    auto limits = data.loadScenario(bytes[layout::scenarioOffset]);
    if (!limits) {
        return std::move(limits).err();
    }
    const std::int64_t turnsLeft = bytes[layout::turnsLeftOffset(length)];
    if (turnsLeft > limits->turnLimit) {
        return invalidSave("invalid turn counter: " + std::to_string(turnsLeft) + " remaining (scenario limit " +
                           std::to_string(limits->turnLimit) + ")");
    }

    validatedSave save;
    saveSummary& summary = save.summary;
    summary.scenario = limits->scenario;
    summary.primarySlots = limits->primarySlots;
    summary.secondarySlots = limits->secondarySlots;
    summary.scenarioByte20 = limits->scenarioByte20;
    summary.turnLimit = limits->turnLimit;
    summary.turnsLeft = turnsLeft;
    // With a limit of 12, 12 turns left means turn 1 and 6 left means turn 7.
    summary.currentTurn = limits->turnLimit - turnsLeft + 1;
    save.units.reserve(static_cast<std::size_t>(limits->primarySlots + limits->secondarySlots));

    const std::int64_t typeCount = data.equipmentTypeCount();
    for (std::int64_t slot = 1; slot <= layout::slotCount; ++slot) {
        const std::size_t offset = layout::recordOffset(length, slot);
        const auto record = bytes.subspan(offset, layout::unitRecordSize);
        if (record[layout::occupiedByte] == 0) {
            continue;
        }
        // Tested before the record's contents, so an occupied slot beyond the scenario's limits is
        // counted but cannot fail the save.
        if (!isCurrentSlot(slot, *limits)) {
            ++summary.skippedSlots;
            continue;
        }
        const std::uint8_t byte20 = record[layout::oneTo24Byte];
        if (record[layout::mustBeZeroByte] != 0 || byte20 == 0 || byte20 > 24) {
            return invalidSave("unrecognized unit data in slot " + std::to_string(slot));
        }
        const std::int64_t typeID = readUnsigned16(record, layout::typeIdByte);
        const std::int64_t transportID = readUnsigned16(record, layout::transportIdByte);
        // IDs start at 0, so typeCount itself is out of range. Transport 0 passes because it means
        // none; type 0 does not.
        if (typeID == 0 || typeID >= typeCount || transportID >= typeCount) {
            return invalidSave("unknown equipment type in slot " + std::to_string(slot));
        }
        const std::uint8_t strength = record[layout::strengthByte];
        save.units.push_back(unit{
            .slot = slot,
            .offset = static_cast<std::int64_t>(offset),
            .strength = strength,
            .experience = record[layout::experienceHundredsByte] * 100 + record[layout::experienceLowByte],
            .typeID = typeID,
            .transportID = transportID,
        });
        // Destroyed units are in the list too, so a save holding only destroyed units still passes
        // the check for an empty list.
        if (strength != 0) {
            ++summary.activeUnits;
        } else {
            ++summary.destroyedUnits;
        }
    }
    if (save.units.empty()) {
        return invalidSave("no current Axis units found in this save");
    }
    return save;
}

result<saveSummary> inspectSave(const std::string& path, fileSystem& files, gameData& data) {
    auto bytes = files.readFile(path);
    if (!bytes) {
        return std::move(bytes).err();
    }
    auto save = validateSave(*bytes, data);
    if (!save) {
        return std::move(save).err();
    }
    return save->summary;
}

}  // namespace vorlitane
