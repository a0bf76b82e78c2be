/*
 * Collects a player's game files from a folder on disk into a memoryFileSet under fixed paths.
 * readGameFolder first settles which folder holds the equipment file, then reads that file, then
 * looks up each scenario in the same folder or its subfolder. Names are matched against folder
 * listings through findAnyCase, whose result has three outcomes: an error for an ambiguous name,
 * an empty optional for none, or the path found. Sizes and limits are checked before a file is
 * stored, and the first fault ends the whole reading.
 */
#include "savegame/game_folder.h"

#include <algorithm>
#include <optional>

#include "base/path.h"
#include "savegame/game_data.h"

namespace vorlitane {

namespace {

constexpr std::size_t scenarioMinimumSize = 34;

error missingFile(const std::string& name, const std::string& folder) {
    return error("missing file " + name + " in " + folder + " (any letter case)");
}

std::string scenarioName(int number) {
    std::string digits = std::to_string(number);
    // Pads to three digits, so 7 gives GAME007.SCN. A number of four digits would make the
    // unsigned subtraction wrap; the callers pass 1 to 38.
    return "GAME" + std::string(3 - digits.size(), '0') + digits + ".SCN";
}

// The one entry of `entries` named `name` in any letter case, of the kind
// wanted. Two candidates are a fault: picking one would be chance.
result<std::optional<std::string>> findAnyCase(const std::string& folder, const std::vector<folderEntry>& entries,
                                               const std::string& name, bool wantFolder) {
    std::vector<std::string> found;
    for (const folderEntry& entry : entries) {
        // Only the entry's name is folded, so `name` must be given in upper case or nothing
        // matches.
        if (entry.isFolder == wantFolder && upperCaseAscii(entry.name) == name) {
            found.push_back(joinPath(folder, entry.name));
        }
    }
    if (found.size() > 1) {
        // Sorted so that the message does not depend on the order of the listing.
        std::sort(found.begin(), found.end());
        std::string names = found.front();
        for (std::size_t i = 1; i < found.size(); ++i) {
            names += ", " + found[i];
        }
        return error("more than one " + std::string(wantFolder ? "folder" : "file") + " named " + name +
                     " in different letter case: " + names);
    }
    if (found.empty()) {
        return std::optional<std::string>();
    }
    return std::optional<std::string>(found.front());
}

// Why `folder` offers no equipment file: a folder under its name is named as
// such, rather than reported missing.
error noEquipmentFile(const std::string& folder, const std::vector<folderEntry>& entries, error otherwise) {
    const auto asFolder = findAnyCase(folder, entries, "PANZEQUP.EQP", true);
    // Several folders under that name make the lookup itself fail; the caller's own error is then
    // returned as well.
    if (asFolder && *asFolder) {
        return error(**asFolder + " is a folder, not the game's equipment file");
    }
    return otherwise;
}

result<std::vector<std::uint8_t>> readChecked(fileSystem& files, const std::string& path) {
    auto bytes = files.readFile(path);
    if (!bytes) {
        return std::move(bytes).err();
    }
    return std::move(*bytes);
}

std::optional<error> checkLimit(const std::string& path, const std::vector<std::uint8_t>& bytes, std::size_t offset,
                                const char* field, int low, int high) {
    // The offset is not checked here: the caller must first have made sure that the file is long
    // enough.
    const int value = bytes[offset];
    if (value < low || value > high) {
        return error(path + ": scenario limit out of range: byte " + std::to_string(offset) + " (" + field + ") is " +
                     std::to_string(value) + ", expected " + std::to_string(low) + " to " + std::to_string(high));
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> gameFilePaths() {
    std::vector<std::string> paths{"PANZEQUP.EQP"};
    for (int number = 1; number <= 38; ++number) {
        paths.push_back("scenarios/" + scenarioName(number));
    }
    return paths;
}

result<gameFolder> readGameFolder(const std::string& folder, fileSystem& files) {
    auto entries = files.listFolder(folder);
    if (!entries) {
        // The listing has failed; this only looks for a plainer reason. If the folder exists and
        // is one, or its info cannot be read for another cause, the listing's own error is
        // returned.
        const auto info = files.readInfo(folder);
        if (!info && info.err().code() == errorCode::notFound) {
            return error(folder + " does not exist");
        }
        if (info && (info->mode & fileTypeBits) != folderType) {
            return error(folder + " is not a folder");
        }
        return std::move(entries).err();
    }

    // The DAT folder itself, or the folder that holds it.
    std::string dataFolder = folder;
    auto equipment = findAnyCase(folder, *entries, "PANZEQUP.EQP", false);
    if (!equipment) {
        return std::move(equipment).err();
    }
    // An equipment file directly in `folder` wins, and a DAT folder beside it is then not looked
    // at.
    if (!*equipment) {
        auto dat = findAnyCase(folder, *entries, "DAT", true);
        if (!dat) {
            return std::move(dat).err();
        }
        if (!*dat) {
            return noEquipmentFile(folder, *entries,
                                   error("no PANZEQUP.EQP and no DAT folder in " + folder + " (any letter case)"));
        }
        dataFolder = **dat;
        // From here on `entries` lists the DAT folder, which the scenario lookups below rely on
        // together with dataFolder.
        entries = files.listFolder(dataFolder);
        if (!entries) {
            return std::move(entries).err();
        }
        equipment = findAnyCase(dataFolder, *entries, "PANZEQUP.EQP", false);
        if (!equipment) {
            return std::move(equipment).err();
        }
        if (!*equipment) {
            return noEquipmentFile(dataFolder, *entries, missingFile("PANZEQUP.EQP", dataFolder));
        }
    }

    gameFolder game{dataFolder, {}};
    auto equipmentBytes = readChecked(files, **equipment);
    if (!equipmentBytes) {
        return std::move(equipmentBytes).err();
    }
    // The same size that gameData::loadEquipment demands, so a file accepted here is not refused
    // there.
    if (equipmentBytes->size() != equipmentFileSize) {
        return error(**equipment + ": equipment database is " + std::to_string(equipmentBytes->size()) +
                     " bytes, expected " + std::to_string(equipmentFileSize));
    }
    // Stored under the fixed spelling whatever the case on disk, because memoryFileSet finds only
    // exact paths.
    game.files.put("PANZEQUP.EQP", std::move(*equipmentBytes));

    // As in the project's own data folder, scenario definitions may lie in a
    // subfolder; a name in the folder itself comes first.
    std::vector<folderEntry> scenarioEntries;
    // Stays empty when there is no subfolder, which the loop below uses as its test.
    std::string scenarioFolder;
    auto subfolder = findAnyCase(dataFolder, *entries, "SCENARIOS", true);
    // Two subfolders differing only in letter case end the reading here, even if the scenarios all
    // lie in the data folder itself.
    if (!subfolder) {
        return std::move(subfolder).err();
    }
    if (*subfolder) {
        scenarioFolder = **subfolder;
        auto listed = files.listFolder(scenarioFolder);
        if (!listed) {
            return std::move(listed).err();
        }
        scenarioEntries = std::move(*listed);
    }

    for (int number = 1; number <= 38; ++number) {
        const std::string name = scenarioName(number);
        auto path = findAnyCase(dataFolder, *entries, name, false);
        // The subfolder is tried only when the first lookup succeeded and found nothing. An
        // ambiguous name in the data folder stays an error and is not hidden by a good file in the
        // subfolder.
        if (path && !*path && !scenarioFolder.empty()) {
            path = findAnyCase(scenarioFolder, scenarioEntries, name, false);
        }
        if (!path) {
            return std::move(path).err();
        }
        if (!*path) {
            return missingFile(name, dataFolder);
        }
        auto bytes = readChecked(files, **path);
        if (!bytes) {
            return std::move(bytes).err();
        }
        if (bytes->size() < scenarioMinimumSize) {
            return error(**path + ": scenario definition is " + std::to_string(bytes->size()) +
                         " bytes, shorter than " + std::to_string(scenarioMinimumSize));
        }
        // The three checks all run before the loop starts, so the size test above has to come
        // first. The lowest offset at fault is reported: with byte 18 at 81 and byte 21 at 0, the
        // error names the primary slots.
        for (const auto& fault : {checkLimit(**path, *bytes, 18, "primary slots", 1, 80),
                                  checkLimit(**path, *bytes, 19, "secondary slots", 0, 92),
                                  checkLimit(**path, *bytes, 21, "turn limit", 1, 99)}) {
            if (fault) {
                return *fault;
            }
        }
        // The key has the form that gameData::loadScenario asks for, such as
        // scenarios/GAME007.SCN.
        game.files.put("scenarios/" + name, std::move(*bytes));
    }
    return game;
}

}  // namespace vorlitane
