#include "report/change_lines.h"

namespace vorlitane {

std::vector<std::string> changeLines(const std::string& subject, const changeList& list, const gameData& data) {
    std::vector<std::string> lines;
    for (const fieldChange& change : list.changes) {
        std::string line = subject + ": ";
        if (change.slot) {
            line += "slot " + std::to_string(*change.slot) + " (" + data.equipmentName(change.typeID) + ") ";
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
