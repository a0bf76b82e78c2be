/*
 * Builds an ordered list of candidate folders from the drives and the editor's path, then keeps
 * the data folders that readGameFolder accepts. Both steps drop duplicates by placeKey, so the
 * first spelling met is the one returned and its position decides the order. The file system is
 * reached only through the fileSystem passed in.
 */
#include "first_run/game_search.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

#include "base/path.h"
#include "savegame/game_folder.h"

namespace vorlitane {

namespace {

// Entries must be upper case: named() upper-cases only the folder's name before comparing, so a
// lower-case entry would never match.
constexpr std::array<std::string_view, 6> installNames{
    "PANZER", "PG", "PANZERG", "PANZER GENERAL", "PANZERGENERAL", "PANZER GENERAL DOS"};
constexpr std::array<std::string_view, 7> gamesNames{
    "GAMES", "PROGRAM FILES", "PROGRAM FILES (X86)", "GOG GAMES", "GOG.COM", "DOSGAMES", "DOS"};

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool named(const folderEntry& entry, std::span<const std::string_view> names) {
    const std::string upper = upperCaseAscii(entry.name);
    return entry.isFolder && std::find(names.begin(), names.end(), upper) != names.end();
}

// The folders in `folder` with one of `names`, sorted, so that the order does
// not depend on the file system's; none when it cannot be listed.
std::vector<std::string> foldersNamed(fileSystem& files, const std::string& folder,
                                      std::span<const std::string_view> names) {
    std::vector<std::string> found;
    if (auto entries = files.listFolder(folder)) {
        for (const folderEntry& entry : *entries) {
            if (named(entry, names)) {
                found.push_back(joinPath(folder, entry.name));
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// One spelling of a path for telling places apart: Windows paths ignore the
// letter case and take either separator.
std::string placeKey(std::string_view path) {
    std::string key = upperCaseAscii(path);
    std::replace(key.begin(), key.end(), '\\', '/');
    // Trailing separators go, so "C:\PG\" and "c:/pg" both become "C:/PG". The slash after a colon
    // stays, as does a lone "/", so a root keeps its own key.
    while (key.size() > 1 && key.back() == '/' && key[key.size() - 2] != ':') {
        key.pop_back();
    }
    return key;
}

class placeList {
public:
    void add(const std::string& place) {
        if (seen_.insert(placeKey(place)).second) {
            places_.push_back(place);
        }
    }
    // Moves the list out while seen_ keeps its keys, so call it once, after the last add.
    std::vector<std::string> take() { return std::move(places_); }

private:
    std::vector<std::string> places_;
    std::set<std::string> seen_;
};

void addDrive(placeList& places, fileSystem& files, const drive& disk) {
    // Listing the root first also finds an empty or unreadable drive before
    // anything else is asked of it.
    if (!files.listFolder(disk.root)) {
        return;
    }
    places.add(disk.root);
    for (const std::string& install : foldersNamed(files, disk.root, installNames)) {
        places.add(install);
    }
    // Other kinds of drive, such as a CD, stop at the root and its install folders; the second
    // level, as in C:\GAMES\PG, is for fixed disks.
    if (disk.kind != driveKind::fixed) {
        return;
    }
    for (const std::string& games : foldersNamed(files, disk.root, gamesNames)) {
        for (const std::string& install : foldersNamed(files, games, installNames)) {
            places.add(install);
        }
    }
}

}  // namespace

std::span<const std::string_view> gameFolderNames() { return installNames; }
std::span<const std::string_view> gamesFolderNames() { return gamesNames; }

std::string parentFolder(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && isSeparator(path.back()) && path[path.size() - 2] != ':') {
        path.pop_back();
    }
    // The loop above leaves "C:\" whole, so both it and "C:" end here, as does a single separator.
    if (path.empty() || (path.size() == 1 && isSeparator(path[0])) ||
        (path.size() <= 3 && path.size() >= 2 && path[1] == ':')) {
        return {};  // a root
    }
    const auto separator = path.find_last_of("/\\");
    if (separator == std::string::npos) {
        return {};
    }
    if (separator == 0) {
        return path.substr(0, 1);
    }
    // Keeps the separator: "C:\PG" gives "C:\", since "C:" alone means the current folder of that
    // drive.
    if (separator == 2 && path[1] == ':') {
        return path.substr(0, 3);
    }
    return path.substr(0, separator);
}

std::vector<std::string> searchPlaces(std::span<const drive> drives, const std::string& editorPath, fileSystem& files) {
    placeList places;
    for (const drive& disk : drives) {
        if (disk.kind == driveKind::optical) {
            addDrive(places, files, disk);
        }
    }
    for (std::string folder = parentFolder(editorPath); !folder.empty(); folder = parentFolder(folder)) {
        places.add(folder);
    }
    for (const drive& disk : drives) {
        if (disk.kind == driveKind::fixed) {
            addDrive(places, files, disk);
        }
    }
    return places.take();
}

std::vector<std::string> findGameFolders(std::span<const drive> drives, const std::string& editorPath,
                                         fileSystem& files) {
    std::vector<std::string> found;
    std::set<std::string> seen;
    for (const std::string& place : searchPlaces(drives, editorPath, files)) {
        const auto game = readGameFolder(place, files);
        // Different places can lead to one data folder, as a game folder and the DAT folder inside
        // it do, so the result is compared here and not the place.
        if (game && seen.insert(placeKey(game->dataFolder)).second) {
            found.push_back(game->dataFolder);
        }
    }
    return found;
}

}  // namespace vorlitane
