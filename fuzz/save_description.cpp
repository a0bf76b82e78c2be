/*
 * Turns a fuzzer's byte string into a save image in two steps, and a description back into bytes
 * for the seeds. decode reads the fields in a fixed order and keeps the unit, scenario and turn
 * values as given; buildImage folds them into range, writes them into a copy of a cached builder
 * and applies the patches last. encode writes the same fields in the same order, so a change to
 * the input format has to be made in decode and encode together.
 */
#include "save_description.h"

#include <algorithm>
#include <map>
#include <utility>

#include "savegame/save_layout.h"
#include "support/save_builder.h"

namespace vorlitane::fuzzing {

namespace {

// With the span of 1024 this covers 23946 to 24969, so both length boundaries are in reach:
// selector 59 gives 24005 and selector 256 gives 24202.
constexpr std::size_t smallLengthBase = layout::minimumSaveSize - 256;  // 23946, below 24005
constexpr std::size_t smallLengthSpan = 1024;
// The largest selector, 65535, gives 24202 + 262140 = 286342 bytes.
constexpr std::size_t largeLengthStep = 4;

// Reads front to back and cannot fail: past the end it yields zeros and the position stays put,
// which is why any input decodes.
class reader {
public:
    explicit reader(std::span<const std::uint8_t> input) : input_(input) {}

    std::uint8_t byte() { return next_ < input_.size() ? input_[next_++] : 0; }
    std::uint16_t word() {
        // Read in a statement of its own because C++ does not fix the order in which the operands
        // of | are evaluated, and the two reads must not swap.
        const std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8));
    }
    std::size_t left() const { return input_.size() - std::min(next_, input_.size()); }
    std::span<const std::uint8_t> rest() const { return input_.subspan(std::min(next_, input_.size())); }

private:
    std::span<const std::uint8_t> input_;
    std::size_t next_ = 0;
};

class writer {
public:
    void byte(std::uint8_t value) { bytes.push_back(value); }
    void word(std::uint16_t value) {
        byte(static_cast<std::uint8_t>(value & 0xFF));
        byte(static_cast<std::uint8_t>(value >> 8));
    }
    std::vector<std::uint8_t> bytes;
};

// `value` itself when it lies in [low, high], otherwise folded into that range.
std::int64_t fold(std::int64_t value, std::int64_t low, std::int64_t high) {
    // Needs low <= high and a value that is not negative, since % keeps the sign. For 1 to 38, 20
    // stays 20 and 200 becomes 1 + 200 % 38 = 11.
    if (value >= low && value <= high) {
        return value;
    }
    return low + value % (high - low + 1);
}

// Close to `low` or (bit 7 of `value`) to `high`, on either side: where an
// off-by-one in a range check shows. Raw random values hit these too rarely.
std::int64_t nearLimit(std::int64_t value, std::int64_t low, std::int64_t high) {
    // Only bit 7 and the low four bits count, giving the limit minus 8 up to plus 7. 0x88 hits the
    // upper limit exactly, 0x89 is one above it, and 0x07 is one below the lower limit.
    return ((value & 0x80) != 0 ? high : low) + (value & 0x0F) - 8;
}

// The result may lie outside the image; a result of length or more means no patch, and the caller
// drops it.
std::size_t patchOffset(const patchDescription& patch, std::size_t length) {
    const std::size_t distance = patch.distance;
    switch (patch.anchor % 4) {
    case fromStart:
        return distance;
    case fromUnitTable:
        return length >= layout::unitTableFromEnd ? layout::unitTableOffset(length) + distance : length;
    case fromTurnsLeft:
        // A distance of 32768 hits the turns-left byte itself, 32767 the byte before it.
        return layout::turnsLeftOffset(length) + distance - 32768;  // wraps to a huge value below 0
    default:
        // Distance 0 is the last byte. The comparison keeps the subtraction from wrapping.
        return distance < length ? length - 1 - distance : length;
    }
}

// The builder's pseudo-random filling is most of the cost of a run; the fuzzer
// comes back to the same few lengths and seeds again and again.
testing::saveBuilder freshSave(std::size_t length, std::uint8_t seed) {
    // Entries stay as built: the function returns a copy, so edits for one run cannot leak into
    // the next. At 256 entries the whole map is emptied, which bounds the memory.
    static std::map<std::pair<std::size_t, std::uint8_t>, testing::saveBuilder> made;
    const auto key = std::make_pair(length, seed);
    auto found = made.find(key);
    if (found == made.end()) {
        if (made.size() >= 256) {
            made.clear();
        }
        found = made.emplace(key, testing::saveBuilder(length, seed)).first;
    }
    return found->second;
}

}  // namespace

saveDescription decode(std::span<const std::uint8_t> input) {
    reader in(input);
    saveDescription description;
    description.flags = in.byte();
    if ((description.flags & rawImage) != 0) {
        // Only the flags byte is consumed, so the image is the input from its second byte on and
        // may be empty.
        description.image.assign(in.rest().begin(), in.rest().end());
        description.length = description.image.size();
        return description;
    }
    const std::size_t selector = in.word();
    description.length = (description.flags & largeSave) != 0 ? layout::minimumSaveSize + largeLengthStep * selector
                                                              : smallLengthBase + selector % smallLengthSpan;
    description.seed = in.byte();
    description.scenario = in.byte();
    description.turnsLeft = in.byte();
    description.extraAction = static_cast<std::int8_t>(in.byte());
    const std::size_t unitCount = in.byte();
    // Stops when the input runs out, so a count of 255 on a short input does not add a row of
    // all-zero units. A record cut off in the middle is kept, with zeros for the rest.
    for (std::size_t i = 0; i < unitCount && in.left() > 0; ++i) {
        unitDescription& unit = description.units.emplace_back();
        unit.slot = in.byte();
        unit.kind = in.byte();
        unit.typeID = in.word();
        unit.transportID = in.word();
        unit.byte20 = in.byte();
        unit.strength = in.byte();
        unit.fuel = in.byte();
        unit.ammunition = in.byte();
        unit.experienceLow = in.byte();
        unit.experienceHundreds = in.byte();
        unit.byte19 = in.byte();
    }
    // Each round consumes at least one byte, so the loop ends; one to three leftover bytes still
    // make a patch.
    while (in.left() > 0) {
        patchDescription& patch = description.patches.emplace_back();
        patch.anchor = in.byte();
        patch.distance = in.word();
        patch.value = in.byte();
    }
    return description;
}

std::vector<std::uint8_t> encode(const saveDescription& description) {
    writer out;
    if ((description.flags & rawImage) != 0) {
        out.byte(description.flags);
        out.bytes.insert(out.bytes.end(), description.image.begin(), description.image.end());
        return out.bytes;
    }
    // A length outside the small range is written as a large one even without the flag: 28202 gets
    // largeSave and selector 4000 / 4 = 1000. A length that neither form can express does not
    // survive the round trip.
    const bool small = description.length >= smallLengthBase &&
                       description.length < smallLengthBase + smallLengthSpan && (description.flags & largeSave) == 0;
    out.byte(small ? description.flags : description.flags | largeSave);
    out.word(static_cast<std::uint16_t>(small ? description.length - smallLengthBase
                                              : (description.length - layout::minimumSaveSize) / largeLengthStep));
    out.byte(description.seed);
    out.byte(description.scenario);
    out.byte(description.turnsLeft);
    out.byte(static_cast<std::uint8_t>(description.extraAction));
    // The count is a single byte, so more than 255 units would make decode read the surplus
    // records as patches.
    out.byte(static_cast<std::uint8_t>(description.units.size()));
    for (const unitDescription& unit : description.units) {
        out.byte(unit.slot);
        out.byte(unit.kind);
        out.word(unit.typeID);
        out.word(unit.transportID);
        out.byte(unit.byte20);
        out.byte(unit.strength);
        out.byte(unit.fuel);
        out.byte(unit.ammunition);
        out.byte(unit.experienceLow);
        out.byte(unit.experienceHundreds);
        out.byte(unit.byte19);
    }
    for (const patchDescription& patch : description.patches) {
        out.byte(patch.anchor);
        out.word(patch.distance);
        out.byte(patch.value);
    }
    return out.bytes;
}

std::vector<std::uint8_t> buildImage(const saveDescription& description, gameData& data) {
    if ((description.flags & rawImage) != 0) {
        return description.image;
    }
    const std::size_t length = description.length;
    testing::saveBuilder save = freshSave(length, description.seed);

    std::int64_t scenario = description.scenario;
    if ((description.flags & rawScenario) == 0) {
        scenario = fold(scenario, 1, 38);
    }
    save.scenario(static_cast<std::uint8_t>(scenario));
    const auto limits = data.loadScenario(scenario);
    std::int64_t turnsLeft = description.turnsLeft;
    // A raw scenario byte may have no limits to fold into; the turn value is then used as given.
    if ((description.flags & rawTurnsLeft) == 0 && limits) {
        turnsLeft = fold(turnsLeft, 0, limits->turnLimit);
    }
    save.turnsLeft(static_cast<std::uint8_t>(turnsLeft));

    // Below the smallest accepted length the slots would lie before the file.
    if (length >= layout::minimumSaveSize) {
        // Without equipment data, 2 keeps the ranges valid: type 1 only, transport 0 or 1.
        const std::int64_t typeCount = data.loadEquipment() ? data.equipmentTypeCount() : 2;
        for (const unitDescription& unit : description.units) {
            const bool raw = (unit.kind & unitRaw) != 0;
            // Raw wins when both bits are set.
            const bool near = (unit.kind & unitNearLimit) != 0 && !raw;
            // Wrapping below 0 is intended: a near-limit value may lie outside the field's range.
            const auto field = [&](std::int64_t value, std::int64_t low, std::int64_t high) {
                return raw ? value : near ? nearLimit(value, low, high) : fold(value, low, high);
            };
            // Bits 3 to 7 of kind vary the occupied byte from 1 to 32, so it is 0 only with
            // unitEmpty; kind 0x28 gives 6. A near-limit byte 20 of 1 - 8 = -7 is stored as 249.
            const testing::unitFields fields{
                .occupied = static_cast<std::uint8_t>((unit.kind & unitEmpty) != 0 ? 0 : 1 + (unit.kind >> 3)),
                .byte19 = raw ? unit.byte19 : std::uint8_t{0},
                .byte20 = static_cast<std::uint8_t>(field(unit.byte20, 1, 24)),
                .typeID = static_cast<std::uint16_t>(field(unit.typeID, 1, typeCount - 1)),
                .transportID = static_cast<std::uint16_t>(field(unit.transportID, 0, typeCount - 1)),
                .strength = unit.strength,
                .fuel = unit.fuel,
                .ammunition = unit.ammunition,
                .experienceLow = unit.experienceLow,
                .experienceHundreds = unit.experienceHundreds,
            };
            // The slot is folded even for raw units, so the record always lands in the table: 0
            // becomes slot 1 and 200 becomes slot 29.
            save.unitAt(fold(unit.slot, 1, layout::slotCount), fields);
        }
    }
    // Patches come last so that they can overwrite any byte set above, including the scenario and
    // the turn counter.
    for (const patchDescription& patch : description.patches) {
        const std::size_t offset = patchOffset(patch, length);
        if (offset < length) {
            save.byteAt(offset, patch.value);
        }
    }
    return save.bytes();
}

}  // namespace vorlitane::fuzzing
