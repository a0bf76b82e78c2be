#include "cli/json_reports.h"

#include "cli/json_writer.h"
#include "savegame/save_layout.h"

namespace vorlitane {

std::string infoJson(const std::string& path, const validatedSave& save, std::span<const std::uint8_t> bytes,
                     const gameData& data) {
    const auto prestige = layout::prestigeOffset(bytes.size());
    jsonWriter json;
    json.beginObject()
        .key("save")
        .string(path)
        .key("scenario")
        .number(save.summary.scenario)
        .key("turn")
        .number(save.summary.currentTurn)
        .key("turnLimit")
        .number(save.summary.turnLimit)
        .key("prestige")
        .number(bytes[prestige] | (bytes[prestige + 1] << 8))
        .key("activeUnits")
        .number(save.summary.activeUnits)
        .key("destroyedUnits")
        .number(save.summary.destroyedUnits)
        .key("units")
        .beginArray();
    for (const unit& listed : save.units) {
        const auto record = bytes.subspan(static_cast<std::size_t>(listed.offset), layout::unitRecordSize);
        json.beginObject()
            .key("slot")
            .number(listed.slot)
            .key("type")
            .number(listed.typeID)
            .key("name")
            .string(data.equipmentName(listed.typeID))
            .key("strength")
            .number(listed.strength)
            .key("experience")
            .number(listed.experience)
            .key("fuel")
            .number(record[layout::fuelByte])
            .key("ammo")
            .number(record[layout::ammunitionByte])
            .key("transport")
            .number(listed.transportID)
            .key("state")
            .string(listed.strength == 0 ? "destroyed" : "active")
            .endObject();
    }
    json.endArray().endObject();
    return json.text();
}

std::string changesJson(const std::string& path, const changesReport& report) {
    jsonWriter json;
    json.beginObject().key("save").string(path).key("changes");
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
            json.key("field")
                .string(change.field)
                .key("old")
                .number(change.oldValue)
                .key("new")
                .number(change.newValue)
                .endObject();
        }
        json.endArray();
        if (report.withOtherBytes) {
            json.key("otherBytes").number(report.list->otherBytes);
        }
    }
    json.key("written").boolean(report.written).key("backup");
    if (report.backup) {
        json.string(*report.backup);
    } else {
        json.null();
    }
    json.endObject();
    return json.text();
}

std::string errorJson(const std::string& path, const std::string& text) {
    jsonWriter json;
    json.beginObject().key("save").string(path).key("error").string(text).endObject();
    return json.text();
}

}  // namespace vorlitane
