/*
 * Builds the JSON object for one save: its contents, a list of field changes, or the error that
 * stopped it. Each goes through a fresh jsonWriter, starts with the shared opening members and is
 * closed before its text is returned. Keys come out in the order of the calls, and the results
 * carry no line end.
 */
#include "cli/json_reports.h"

#include "cli/json_writer.h"
#include "savegame/save_layout.h"

namespace vorlitane {

namespace {

// Each object opens with the save, and the game files found beside it.
void beginSave(jsonWriter& json, const std::string& path, const std::string* gameDataFolder) {
    // Leaves the object open: the caller adds its own members and must call endObject.
    json.beginObject().string("save", path);
    if (gameDataFolder != nullptr) {
        json.string("gameData", *gameDataFolder);
    }
}

}  // namespace

std::string infoJson(const std::string& path, const validatedSave& save, std::span<const std::uint8_t> bytes,
                     const gameData& data, const std::string* gameDataFolder) {
    // Prestige lies at an offset worked out from the file's length, low byte first: 0x2C then 0x01
    // reads as 44 + 256 = 300.
    const auto prestige = layout::prestigeOffset(bytes.size());
    jsonWriter json;
    beginSave(json, path, gameDataFolder);
    json.number("scenario", save.summary.scenario)
        .number("turn", save.summary.currentTurn)
        .number("turnLimit", save.summary.turnLimit)
        .number("prestige", bytes[prestige] | (bytes[prestige + 1] << 8))
        .number("activeUnits", save.summary.activeUnits)
        .number("destroyedUnits", save.summary.destroyedUnits)
        .key("units")
        .beginArray();
    for (const unit& listed : save.units) {
        // Fuel and ammunition come from the raw record, so `bytes` must be the contents `save` was
        // validated from.
        const auto record = bytes.subspan(static_cast<std::size_t>(listed.offset), layout::unitRecordSize);
        json.beginObject()
            .number("slot", listed.slot)
            .number("type", listed.typeID)
            .string("name", data.equipmentName(listed.typeID))
            .number("strength", listed.strength)
            .number("experience", listed.experience)
            .number("fuel", record[layout::fuelByte])
            .number("ammo", record[layout::ammunitionByte])
            .number("transport", listed.transportID)
            .string("state", listed.strength == 0 ? "destroyed" : "active")
            .endObject();
    }
    json.endArray().endObject();
    return json.text();
}

std::string changesJson(const std::string& path, const changesReport& report) {
    jsonWriter json;
    beginSave(json, path, report.gameDataFolder);
    json.key("changes");
    // null says there was no comparison to list; an empty array says there was one and it found no
    // changed field.
    if (report.list == nullptr) {
        json.null();
    } else {
        json.beginArray();
        for (const fieldChange& change : report.list->changes) {
            json.beginObject().key("slot");
            if (change.slot) {
                json.number(*change.slot);
            } else {
                json.null();
            }
            json.string("field", change.field)
                .number("old", change.oldValue)
                .number("new", change.newValue)
                .endObject();
        }
        json.endArray();
        // Sits inside the branch with a list, so a null "changes" never comes with a count of
        // other bytes.
        if (report.withOtherBytes) {
            json.key("otherBytes").number(report.list->otherBytes);
        }
    }
    json.key("written").boolean(report.written).key("backup");
    // The key is already written, so each branch owes it exactly one value.
    if (report.backup) {
        json.string(*report.backup);
    } else {
        json.null();
    }
    json.endObject();
    return json.text();
}

std::string errorJson(const std::string& path, const std::string& text, const std::string* gameDataFolder) {
    jsonWriter json;
    beginSave(json, path, gameDataFolder);
    json.key("error").string(text).endObject();
    return json.text();
}

}  // namespace vorlitane
