#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/file_system.h"

// Where the first run looks for a player's copy of the game. The search is
// shallow on purpose: a few named folders on each drive, never a walk through
// a disk (under wine one drive is the whole Linux tree).
namespace vorlitane {

// The folders that may hold the game, each one readGameFolder takes (it holds
// a DAT folder in any letter case, or is one), in the order they are tried:
//   1. the root of every CD or DVD drive, in letter order, and the install
//      folders in it: the game came on a CD;
//   2. the editor's own folder and every folder above it: unpacked into or
//      beside the game's folder;
//   3. the root of every fixed disk, the install folders in it, and the
//      install folders in the common games folders in it.
// Install folders are the usual names of the game's folder (gameFolderNames),
// games folders those of gamesFolderNames, both in any letter case. A drive
// whose root cannot be listed (an empty CD drive answers "not ready") is
// skipped; network drives, floppies and memory cards are never asked.
std::vector<std::string> searchPlaces(std::span<const drive> drives, const std::string& editorPath, fileSystem& files);

// The data folders of searchPlaces whose files pass every check of
// readGameFolder, in search order, each once.
std::vector<std::string> findGameFolders(std::span<const drive> drives, const std::string& editorPath,
                                         fileSystem& files);

// Upper case.
std::span<const std::string_view> gameFolderNames();
std::span<const std::string_view> gamesFolderNames();

// The folder that holds `folder`, with both separators taken and a drive
// root kept whole ("C:\PANZER" gives "C:\"); empty for a root.
std::string parentFolder(const std::string& folder);

}  // namespace vorlitane
