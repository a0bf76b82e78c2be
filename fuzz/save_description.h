#pragma once

// How a fuzz input becomes a save image. A raw byte string of 24202 bytes or
// more is useless to a fuzzer: almost every mutation breaks the scenario byte,
// the turn counter or a unit record, and validation stops at the first. So an
// input is read as a compact description instead: a length near the two
// boundaries (24005 and 24202 bytes), a scenario, a turn counter, unit records
// and free byte patches, applied to a save made by the test save builder.
// Values are taken as they are when they lie in their accepted range and
// folded into it otherwise, unless a flag asks for them raw; so most inputs
// pass validation and reach the edits, and the flags and patches reach every
// refusal. Any byte string decodes to some image.
//
// Input layout:
//   0      flags (rawImage, largeSave, rawScenario, rawTurnsLeft)
//          with rawImage the rest of the input is the save image itself
//   1, 2   length selector, little-endian: 23946 + selector % 1024, or with
//          largeSave 24202 + 4 * selector
//   3      seed of the builder's filling
//   4      scenario byte (folded into 1 to 38 unless rawScenario)
//   5      turns left (folded into 0 to the scenario's turn limit unless rawTurnsLeft)
//   6      an extra action value, signed, for the edit harness
//   7      number of unit descriptions that follow
//   then   13 bytes per unit: slot, kind, typeID (2), transportID (2), byte 20,
//          strength, fuel, ammunition, experience low, experience hundreds, byte 19
//   then   4 bytes per patch: anchor, distance (2), value
// A missing byte reads as 0.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "savegame/game_data.h"

namespace vorlitane::fuzzing {

enum : std::uint8_t {
    rawImage = 1,
    largeSave = 2,
    rawScenario = 4,
    rawTurnsLeft = 8,
};

// Bits of a unit's kind byte.
enum : std::uint8_t {
    unitRaw = 1,        // typeID, transportID, bytes 19 and 20 as given, not folded
    unitEmpty = 2,      // occupied flag 0; otherwise 1 + (kind >> 3)
    unitNearLimit = 4,  // typeID, transportID and byte 20 within 8 of a limit of
                        // their range, the lower one or (value bit 7) the upper one
};

struct unitDescription {
    std::uint8_t slot = 1;  // folded into 1 to 172
    std::uint8_t kind = 0;
    std::uint16_t typeID = 1;
    std::uint16_t transportID = 0;
    std::uint8_t byte20 = 1;
    std::uint8_t strength = 10;
    std::uint8_t fuel = 0;
    std::uint8_t ammunition = 0;
    std::uint8_t experienceLow = 0;
    std::uint8_t experienceHundreds = 0;
    std::uint8_t byte19 = 0;  // 0 unless unitRaw
};

// One byte set anywhere in the image, relative to a landmark.
enum : std::uint8_t {
    fromStart = 0,      // offset = distance
    fromUnitTable = 1,  // offset = unit table + distance
    fromTurnsLeft = 2,  // offset = turns-left byte + distance - 32768
    fromEnd = 3,        // offset = length - 1 - distance
};

struct patchDescription {
    std::uint8_t anchor = fromStart;  // taken modulo 4
    std::uint16_t distance = 0;
    std::uint8_t value = 0;
};

struct saveDescription {
    std::uint8_t flags = 0;
    std::size_t length = 24202;  // must be expressible, see the layout above
    std::uint8_t seed = 1;
    std::uint8_t scenario = 1;
    std::uint8_t turnsLeft = 1;
    std::int8_t extraAction = 0;
    std::vector<unitDescription> units;  // at most 255
    std::vector<patchDescription> patches;
    std::vector<std::uint8_t> image;  // with rawImage only
};

saveDescription decode(std::span<const std::uint8_t> input);
// The inverse of decode, for the seed corpus.
std::vector<std::uint8_t> encode(const saveDescription& description);

// The save image that `description` stands for.
std::vector<std::uint8_t> buildImage(const saveDescription& description, gameData& data);

}  // namespace vorlitane::fuzzing
