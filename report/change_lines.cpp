#include "report/change_lines.h"

namespace vorlitane {

namespace {

// A slot listed in one image only holds anything in the other: its type is
// named only when the database has it.
std::string nameOf(std::int64_t id, const gameData& data) {
    return id > 0 && id < data.equipmentTypeCount() ? data.equipmentName(id) : "?";
}

// "14 Standin Tank 02", or "none" for the transport type 0.
std::string typeText(std::int64_t id, const gameData& data) {
    return id == 0 ? "none" : std::to_string(id) + " " + nameOf(id, data);
}

}  // namespace

std::vector<std::string> changeLines(const std::string& subject, const changeList& list, const gameData& data) {
    std::vector<std::string> lines;
    for (const fieldChange& change : list.changes) {
        std::string line = subject + ": ";
        // The types name themselves: the unit's name in brackets would name one of them twice.
        if (change.slot && (change.field == "type" || change.field == "transport")) {
            lines.push_back(line + "slot " + std::to_string(*change.slot) + ": " + std::string(change.field) + " " +
                            typeText(change.oldValue, data) + " -> " + typeText(change.newValue, data));
            continue;
        }
        if (change.slot) {
            line += "slot " + std::to_string(*change.slot) + " (" + nameOf(change.typeID, data) + ") ";
        }
        line += std::string(change.field) + " " + std::to_string(change.oldValue) + " -> " +
                std::to_string(change.newValue);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> diffLines(const std::string& subject, const changeList& list, const std::string& backupName,
                                   const gameData& data) {
    std::vector<std::string> lines = changeLines(subject, list, data);
    if (list.otherBytes > 0) {
        lines.push_back(subject + ": " + std::to_string(list.otherBytes) +
                        " other bytes differ, which no edit of this program writes (the game saved over it since?)");
    }
    if (lines.empty()) {
        lines.push_back(subject + ": the same as " + backupName + ".");
    }
    return lines;
}

}  // namespace vorlitane
