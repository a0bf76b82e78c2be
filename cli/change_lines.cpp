/*
 * Writes a change list as text, one line per change in the list's order, each headed by the
 * subject.
 */
#include "cli/change_lines.h"

namespace vorlitane {

std::vector<std::string> changeLines(const std::string& subject, const changeList& list, const gameData& data) {
    std::vector<std::string> lines;
    for (const fieldChange& change : list.changes) {
        std::string line = subject + ": ";
        // A change without a slot concerns the whole save, so there is no unit to name.
        if (change.slot) {
            line += "slot " + std::to_string(*change.slot) + " (" + data.equipmentName(change.typeID) + ") ";
        }
        line += std::string(change.field) + " " + std::to_string(change.oldValue) + " -> " +
                std::to_string(change.newValue);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace vorlitane
