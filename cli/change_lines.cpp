#include "cli/change_lines.h"

namespace vorlitane {

std::string displayedName(std::int64_t type, const gameData& data) {
    // Names are plain ASCII in the game's files; anything else must not reach
    // a terminal as control bytes or broken UTF-8.
    std::string name = data.equipmentName(type);
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) {
            c = '?';
        }
    }
    return name;
}

std::string changeLines(const std::string& subject, const changeList& list, const gameData& data) {
    std::string lines;
    for (const fieldChange& change : list.changes) {
        lines += subject + ": ";
        if (change.slot) {
            lines += "slot " + std::to_string(*change.slot) + " (" + displayedName(change.typeID, data) + ") ";
        }
        lines += std::string(change.field) + " " + std::to_string(change.oldValue) + " -> " +
                 std::to_string(change.newValue) + "\n";
    }
    return lines;
}

}  // namespace vorlitane
