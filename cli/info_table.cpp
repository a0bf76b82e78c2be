/*
 * Lays units out as fixed-width text: values are padded to their columns and joined into one
 * string, with fuel and ammunition taken from the unit's raw record in the save bytes.
 */
#include "cli/info_table.h"

#include <cstddef>

#include "base/printable.h"
#include "savegame/save_layout.h"

namespace vorlitane {

namespace {

// Text wider than the column comes back whole, so a line may shift but no digit is lost: 7 in
// width 4 becomes three spaces and 7, while 12345 stays 12345.
std::string rightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string leftAligned(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.resize(width, ' ');
    }
    return text;
}

std::string number(std::int64_t value, std::size_t width) { return rightAligned(std::to_string(value), width); }

std::string typeName(std::int64_t type, const gameData& data) { return plainAscii(data.equipmentName(type)); }

}  // namespace

std::string unitTable(std::span<const unit> units, std::span<const std::uint8_t> save, const gameData& data) {
    std::string table = "Slot  Type  " + leftAligned("Equipment", equipmentNameSize) +
                        "  Str    Exp  Fuel  Ammo  State      Transport\n";
    for (const unit& entry : units) {
        // subspan checks nothing here: `save` must be the bytes the offset came from, with a whole
        // record after it.
        const auto record = save.subspan(static_cast<std::size_t>(entry.offset), layout::unitRecordSize);
        // Widths follow the header: "    Exp" is a gap of two and a column of five.
        table += number(entry.slot, 4) + "  " + number(entry.typeID, 4) + "  " +
                 leftAligned(typeName(entry.typeID, data), equipmentNameSize) + "  " + number(entry.strength, 3) +
                 "  " + number(entry.experience, 5) + "  " + number(record[layout::fuelByte], 4) + "  " +
                 number(record[layout::ammunitionByte], 4) + "  " +
                 leftAligned(entry.strength == 0 ? "destroyed" : "active", 9) + "  ";
        table += entry.transportID == 0 ? std::string("-")
                                        : std::to_string(entry.transportID) + " " + typeName(entry.transportID, data);
        table += '\n';
    }
    return table;
}

}  // namespace vorlitane
