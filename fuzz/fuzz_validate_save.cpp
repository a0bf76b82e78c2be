// validateSave on any image: never a crash, and exactly the verdict of a plain
// walk over the layout, written here independently of the editor's code: the
// same error text for a refused save, the same unit list and summary for an
// accepted one.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "save_description.h"
#include "savegame/save_layout.h"
#include "savegame/validate.h"

namespace vorlitane::fuzzing {

namespace {

// Little-endian, low byte first: bytes 0xA8 and 0x01 give 424. The caller must leave two bytes
// readable at the offset.
std::int64_t unsigned16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return bytes[offset] | (bytes[offset + 1] << 8);
}

// The checks run in a fixed order and the first failure returns, since the error text is compared
// too and one image can break several rules. The scenario limits come from the same gameData the
// validator uses, so only the walk over the image is independent.
result<validatedSave> referenceValidation(std::span<const std::uint8_t> image, gameData& data) {
    const std::size_t length = image.size();
    if (length < 24005) {
        return error("file size does not match the original Panzer General save format");
    }
    // At 24202 bytes the unit table starts at offset 197, just behind the scenario byte at 196. On
    // any shorter image the table would overlap that byte.
    if (length < 24005 + 197) {
        return error("save file is too short");
    }
    auto limits = data.loadScenario(image[196]);
    if (!limits) {
        return std::move(limits).err();
    }
    validatedSave save;
    saveSummary& summary = save.summary;
    summary = {limits->scenario, limits->primarySlots, limits->secondarySlots, limits->scenarioByte20,
               limits->turnLimit};
    // The byte is unsigned, so only the upper bound needs a check.
    summary.turnsLeft = image[length - 4134];
    if (summary.turnsLeft > summary.turnLimit) {
        return error("invalid turn counter: " + std::to_string(summary.turnsLeft) + " remaining (scenario limit " +
                     std::to_string(summary.turnLimit) + ")");
    }
    // Turns count from 1: with a limit of 20 and 5 turns left, this is turn 16.
    summary.currentTurn = summary.turnLimit - summary.turnsLeft + 1;
    for (std::int64_t slot = 1; slot <= 172; ++slot) {
        // Slots lie 98 bytes apart but only the first 49 bytes of each are read. Slot 172 starts
        // 7247 bytes before the end, so every record lies inside the image.
        const std::size_t offset = length - 24005 + static_cast<std::size_t>(slot - 1) * 98;
        const auto record = image.subspan(offset, 49);
        if (record[0] == 0) {
            continue;
        }
        // Slots 1 to 80 are primary and 81 to 172 secondary, each group counted from 1, so slot 81
        // is current when there is at least one secondary slot. An occupied slot beyond its limit
        // is counted before its contents are checked, so bad data there refuses nothing.
        const bool current = slot <= 80 ? slot <= summary.primarySlots : slot - 80 <= summary.secondarySlots;
        if (!current) {
            ++summary.skippedSlots;
            continue;
        }
        if (record[19] != 0 || record[20] < 1 || record[20] > 24) {
            return error("unrecognized unit data in slot " + std::to_string(slot));
        }
        const unit found{.slot = slot,
                         .offset = static_cast<std::int64_t>(offset),
                         .strength = record[31],
                         .experience = record[40] * 100 + record[39],
                         .typeID = unsigned16(record, 21),
                         .transportID = unsigned16(record, 23)};
        // Transport 0 is accepted while type 0 is not; 424 is the highest value allowed for both.
        if (found.typeID < 1 || found.typeID >= 425 || found.transportID >= 425) {
            return error("unknown equipment type in slot " + std::to_string(slot));
        }
        save.units.push_back(found);
        // A unit of strength 0 counts as destroyed yet stays in the list, so a save with only
        // destroyed units is still accepted.
        ++(found.strength != 0 ? summary.activeUnits : summary.destroyedUnits);
    }
    if (save.units.empty()) {
        return error("no current Axis units found in this save");
    }
    return save;
}

}  // namespace

}  // namespace vorlitane::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorlitane;
    using fuzzing::require;
    gameData& game = builtinGameData();
    const std::vector<std::uint8_t> image = fuzzing::buildImage(fuzzing::decode({data, size}), game);

    const auto checked = validateSave(image, game);
    const auto expected = fuzzing::referenceValidation(image, game);
    // Must come first: once both verdicts agree, the code below can read the error or the value
    // from both results.
    require(checked.ok() == expected.ok(), "accepted or refused against the layout");
    if (!checked) {
        require(checked.err().text() == expected.err().text(), "refusal with the wrong reason");
        return 0;
    }
    require(checked->units == expected->units, "unit list differs from the layout");
    require(checked->summary == expected->summary, "summary differs from the layout");
    return 0;
}
