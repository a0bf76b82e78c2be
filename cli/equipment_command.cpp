/*
 * Prints the equipment types of one set of game data, as a padded table or as one JSON object per
 * line. listEquipmentTypes first settles the source: the data the command gave, or else the
 * built-in data if the setup carries any. It then loads the equipment, narrows it to the class
 * asked for and writes the types in the order listEquipment returns them. The failures it checks
 * for are met before the first line goes to out.
 */
#include "cli/equipment_command.h"

#include <optional>

#include "base/printable.h"
#include "cli/given_game_data.h"
#include "cli/json_writer.h"
#include "report/equipment_table.h"
#include "savegame/equipment_types.h"
#include "savegame/game_folder.h"

namespace vorlitane {

namespace {

// Widths of the table's columns; a negative one aligns to the left.
constexpr std::array<int, equipmentColumnCount> columnWidths{4, -20, -18, -12, 4, 4, 5, 0};

// Pads but never cuts: "12" at width 4 becomes "  12", while a text of the full width or more
// comes back whole and pushes the rest of its row to the right. Width 0 thus means no padding.
std::string cell(std::string text, int width) {
    const auto size = static_cast<std::size_t>(width < 0 ? -width : width);
    if (text.size() >= size) {
        return text;
    }
    const std::string padding(size - text.size(), ' ');
    return width < 0 ? text + padding : padding + text;
}

std::string tableLine(const std::array<std::string, equipmentColumnCount>& cells) {
    std::string line;
    for (std::size_t column = 0; column < equipmentColumnCount; ++column) {
        line += (column == 0 ? "" : "  ") + cell(cells[column], columnWidths[column]);
    }
    // Padding of a left-aligned or empty cell at the end of a row would otherwise leave trailing
    // blanks.
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line + '\n';
}

// Gives class and movement both as number and as name. The text carries no newline of its own; the
// caller adds it.
std::string typeJson(const equipmentType& type) {
    jsonWriter json;
    json.beginObject()
        .number("id", type.id)
        .string("name", type.name)
        .number("class", type.unitClass)
        .string("className", className(type.unitClass))
        .number("movement", type.movement)
        .string("movementName", movementName(type.movement))
        .number("fuel", type.fuel)
        .number("ammo", type.ammunition)
        .number("price", type.price)
        .number("firstMonth", type.firstMonth)
        .number("firstYear", type.firstYear)
        .number("lastYear", type.lastYear)
        .endObject();
    return json.text();
}

}  // namespace

int listEquipmentTypes(const pgsaveCommand& command, std::ostream& out, std::ostream& err, const pgsaveSetup& setup) {
    givenGameData given;
    if (!readGivenGameData(command, setup.files, err, given)) {
        return exitUsage;
    }
    std::optional<gameData>& folderData = given.data;
    // Having no data at all counts as a usage error, unlike data that is there but fails to load,
    // which ends in exitSaveFailed.
    if (!folderData && !setup.builtinCarriesData) {
        err << noGameDataText << std::flush;
        return exitUsage;
    }
    gameData& data = folderData ? *folderData : setup.builtinData;
    if (auto loaded = data.loadEquipment(); !loaded) {
        err << "pgsave: " << printableName(loaded.err().text()) << '\n' << std::flush;
        return exitSaveFailed;
    }
    std::optional<std::int64_t> unitClass;
    if (command.unitClass) {
        unitClass = *parseClass(*command.unitClass);  // checked with the command line
    }
    const std::vector<equipmentType> types = listEquipment(data, unitClass);
    if (!command.json) {
        std::array<std::string, equipmentColumnCount> header;
        // The copy has no bound of its own, so equipmentColumns() must not have more than
        // equipmentColumnCount entries.
        std::copy(equipmentColumns().begin(), equipmentColumns().end(), header.begin());
        out << tableLine(header);
    }
    for (const equipmentType& type : types) {
        if (command.json) {
            out << typeJson(type) << '\n';
            continue;
        }
        auto cells = equipmentCells(type);
        // Converted before tableLine, so that the padding is measured on the text that is printed.
        cells[1] = plainAscii(cells[1]);
        out << tableLine(cells);
    }
    out << std::flush;
    return exitSuccess;
}

}  // namespace vorlitane
