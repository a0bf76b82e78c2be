/*
 * Generates save images, scenario files and equipment files from seeded pseudo-random bytes, then
 * overwrites the fields tests care about. In saveBuilder each setter ends in byteAt and returns
 * the builder, so calls can be chained and a later one wins over an earlier one. Offsets come from
 * `layout` and partly depend on the image's length, which stays fixed after construction.
 */
#include "support/save_builder.h"

#include <algorithm>
#include <string>

namespace vorlitane::testing {

namespace {

// xorshift32: fixed, portable pseudo-random filling.
std::vector<std::uint8_t> pseudoRandomBytes(std::size_t length, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(length);
    // Xorshift never leaves state 0, so a zero seed is replaced; otherwise all bytes would be 0.
    std::uint32_t state = seed == 0 ? 0x9E3779B9u : seed;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

}  // namespace

saveBuilder::saveBuilder(std::size_t length, std::uint32_t seed) : bytes_(pseudoRandomBytes(length, seed)) {
    // Shorter images, for tests of undersized saves, stay pure filling because the fields below
    // might lie outside them.
    if (length >= layout::minimumSaveSize) {
        for (std::int64_t slot = 1; slot <= layout::slotCount; ++slot) {
            bytes_[recordOffset(slot) + layout::occupiedByte] = 0;
        }
        scenario(1);
        turnsLeft(1);
    }
}

saveBuilder& saveBuilder::scenario(std::uint8_t number) { return byteAt(layout::scenarioOffset, number); }

saveBuilder& saveBuilder::turnsLeft(std::uint8_t turns) {
    return byteAt(layout::turnsLeftOffset(bytes_.size()), turns);
}

// Stored low byte first: 1000 (0x3E8) becomes 0xE8, 0x03.
saveBuilder& saveBuilder::prestige(std::uint16_t value) {
    const auto offset = layout::prestigeOffset(bytes_.size());
    byteAt(offset, static_cast<std::uint8_t>(value & 0xFF));
    return byteAt(offset + 1, static_cast<std::uint8_t>(value >> 8));
}

// Sets every field of `fields`, defaults included, so it also overwrites values an earlier
// recordByte gave those bytes.
saveBuilder& saveBuilder::unitAt(std::int64_t slot, const unitFields& fields) {
    recordByte(slot, layout::occupiedByte, fields.occupied);
    recordByte(slot, layout::mustBeZeroByte, fields.byte19);
    recordByte(slot, layout::oneTo24Byte, fields.byte20);
    recordByte(slot, layout::typeIdByte, static_cast<std::uint8_t>(fields.typeID & 0xFF));
    recordByte(slot, layout::typeIdByte + 1, static_cast<std::uint8_t>(fields.typeID >> 8));
    recordByte(slot, layout::transportIdByte, static_cast<std::uint8_t>(fields.transportID & 0xFF));
    recordByte(slot, layout::transportIdByte + 1, static_cast<std::uint8_t>(fields.transportID >> 8));
    recordByte(slot, layout::strengthByte, fields.strength);
    recordByte(slot, layout::fuelByte, fields.fuel);
    recordByte(slot, layout::ammunitionByte, fields.ammunition);
    recordByte(slot, layout::experienceLowByte, fields.experienceLow);
    return recordByte(slot, layout::experienceHundredsByte, fields.experienceHundreds);
}

saveBuilder& saveBuilder::recordByte(std::int64_t slot, std::size_t byte, std::uint8_t value) {
    return byteAt(recordOffset(slot) + byte, value);
}

saveBuilder& saveBuilder::byteAt(std::size_t offset, std::uint8_t value) {
    // An offset beyond the image throws std::out_of_range instead of writing outside it.
    bytes_.at(offset) = value;
    return *this;
}

std::vector<std::uint8_t> makeScenarioFile(const scenarioBytes& limits, std::uint32_t variant) {
    // Size and variant both enter the seed: size 447 gives 0x5EA0 for variant 0 and 0x15EA0 for
    // variant 1.
    auto bytes = pseudoRandomBytes(limits.size, 0x5CE1u + limits.size + static_cast<std::size_t>(variant) * 0x10000u);
    // The limits occupy bytes 18 to 21, so a file of 21 bytes or fewer gets none of them.
    if (bytes.size() > 21) {
        bytes[18] = limits.primarySlots;
        bytes[19] = limits.secondarySlots;
        bytes[20] = limits.byte20;
        bytes[21] = limits.turnLimit;
    }
    return bytes;
}

void nameEquipment(std::vector<std::uint8_t>& equipment, std::size_t type, std::string_view name) {
    // Records follow a 2-byte count, so type 0 starts at offset 2. `name` must fit in
    // equipmentNameSize, or it would run into the record's other fields.
    const auto record = equipment.begin() + static_cast<std::ptrdiff_t>(2 + type * equipmentRecordSize);
    std::fill_n(record, equipmentNameSize, std::uint8_t{0});
    std::copy(name.begin(), name.end(), record);
}

std::vector<std::uint8_t> makeEquipmentFile() {
    auto bytes = pseudoRandomBytes(equipmentFileSize, 0xE0u);
    // The record count, low byte first: 425 is 0x1A9, stored as 0xA9, 0x01.
    bytes[0] = 425 & 0xFF;
    bytes[1] = 425 >> 8;
    for (std::size_t type = 0; type < 425; ++type) {
        const std::size_t record = 2 + type * equipmentRecordSize;
        // Type 13 gets fuel 91 % 90 = 1 and ammunition 14; type 17 wraps round to ammunition 1.
        bytes[record + equipmentFuelByte] = type % 5 == 0 ? 0 : static_cast<std::uint8_t>((type * 7) % 90);
        bytes[record + equipmentAmmunitionByte] = static_cast<std::uint8_t>(type % 17 + 1);
    }
    return bytes;
}

memoryFileSet makeGameFiles(const scenarioBytes& limits) {
    memoryFileSet files;
    files.put("PANZEQUP.EQP", makeEquipmentFile());
    for (int number = 1; number <= 38; ++number) {
        std::string name = std::to_string(number);
        // Pads the number to three digits, so 7 becomes "007".
        name.insert(0, 3 - name.size(), '0');
        files.put("scenarios/GAME" + name + ".SCN", makeScenarioFile(limits, static_cast<std::uint32_t>(number)));
    }
    return files;
}

}  // namespace vorlitane::testing
