/*
 * Finds the game data that belongs to a save by searching the save's folder and up to two folders
 * above it. find follows links, foldersAround lists the candidates from the nearest upwards, and
 * the first one that holdsTheGame accepts is read. looked_ keeps the outcome for each folder, with
 * a null pointer for one without the game, so further saves from the same place neither search nor
 * read it again.
 */
#include "cli/game_data_beside.h"

#include <algorithm>
#include <optional>

#include "base/path.h"

namespace vorlitane {

namespace {

// Only the entry's name is folded, so name must be passed in upper case.
bool namedAnyCase(const folderEntry& entry, std::string_view name, bool isFolder) {
    return entry.isFolder == isFolder && upperCaseAscii(entry.name) == name;
}

// The folder above `folder`, told from its name alone: "." and ".." climb on.
std::optional<std::string> parentOf(const std::string& folder) {
    const std::string_view last = lastPathElement(folder);
    if (folder == ".") {
        return std::string("..");
    }
    // Cutting off a last ".." would lead back down instead of up, so another ".." is added.
    if (last == "..") {
        return joinPath(folder, "..");
    }
    const std::string parent = folderOf(folder);
    if (parent == folder) {
        return std::nullopt;  // a root
    }
    return parent;
}

// Three folders read "a, b and c", two read "a and b".
std::string listed(const std::vector<std::string>& folders) {
    std::string text;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == folders.size() ? " and " : ", ") + folders[i];
    }
    return text;
}

}  // namespace

std::vector<std::string> foldersBeside(const std::string& saveFolder) {
    std::vector<std::string> folders{saveFolder};
    // One or two parents: a game folder holds its saves, sometimes one
    // folder down.
    for (int up = 0; up < 2; ++up) {
        const auto parent = parentOf(folders.back());
        // Also stops at a folder already in the list, so none is searched twice.
        if (!parent || std::find(folders.begin(), folders.end(), *parent) != folders.end()) {
            break;
        }
        folders.push_back(*parent);
    }
    return folders;
}

// A folder that cannot be listed counts as one without the game. The file directly in the folder
// is looked for first, then every DAT folder, since a case-sensitive file system may hold both
// "DAT" and "dat".
bool gameDataBesideSaves::holdsTheGame(const std::string& folder) {
    const auto entries = files_.listFolder(folder);
    if (!entries) {
        return false;
    }
    for (const folderEntry& entry : *entries) {
        if (namedAnyCase(entry, "PANZEQUP.EQP", false)) {
            return true;
        }
    }
    for (const folderEntry& entry : *entries) {
        if (namedAnyCase(entry, "DAT", true)) {
            const auto inside = files_.listFolder(joinPath(folder, entry.name));
            if (inside && std::any_of(inside->begin(), inside->end(), [](const folderEntry& file) {
                    return namedAnyCase(file, "PANZEQUP.EQP", false);
                })) {
                return true;
            }
        }
    }
    return false;
}

// Climbing by name and climbing on disk differ when the folder is a link: if /a/saves leads to
// /x/game/saves, the name climbs to /a but the real folder to /x/game. The real list wins when the
// two disagree.
std::vector<std::string> gameDataBesideSaves::foldersAround(const std::string& saveFolder) {
    std::vector<std::string> byName = foldersBeside(withoutEmptySteps(saveFolder));
    const auto real = files_.realPath(saveFolder);
    if (!real) {
        return byName;
    }
    std::vector<std::string> really = foldersBeside(*real);
    // The names as given while they lead where the real folders lie: the
    // player reads the folders as typed.
    const auto sameFolder = [this](const std::string& first, const std::string& second) {
        // Compares the folders themselves, not their spelling. One whose details cannot be read
        // counts as different.
        const auto one = files_.readInfo(first);
        const auto other = files_.readInfo(second);
        return one && other && sameFile(one->identity, other->identity);
    };
    // The sizes are compared first because std::equal takes its length from byName alone and could
    // run past the end of really.
    if (byName.size() == really.size() && std::equal(byName.begin(), byName.end(), really.begin(), sameFolder)) {
        return byName;
    }
    return really;
}

result<gameDataBesideSaves::found> gameDataBesideSaves::find(const std::string& path) {
    const auto followed = files_.followLinks(path);
    // A linked save is searched for where the link leads; if following fails, the path as given
    // has to do.
    const std::vector<std::string> folders = foldersAround(folderOf(followed ? *followed : path));
    for (const std::string& folder : folders) {
        auto known = looked_.find(folder);
        if (known == looked_.end()) {
            std::unique_ptr<game> read;
            if (holdsTheGame(folder)) {
                // A failure returns before anything is put in looked_, so the folder is tried
                // afresh for the next save.
                auto gameFiles = readGameFolder(folder, files_);
                if (!gameFiles) {
                    // The game lies here but cannot be used: going on to a
                    // folder further up would read another game by chance.
                    return error::wrap(folder, std::move(gameFiles).err());
                }
                read = std::make_unique<game>(std::move(*gameFiles));
            }
            known = looked_.emplace(folder, std::move(read)).first;
        }
        if (known->second) {
            return found{known->second->folder.dataFolder, known->second->data};
        }
    }
    return error(
        "no game files beside it: looked in " + listed(folders) + ", and in the DAT folder of each (any letter case)",
        errorCode::notFound);
}

}  // namespace vorlitane
