#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"
#include "savegame/game_folder.h"

// A pgsave without game data of its own, given no --game-data, finds the
// game's files beside each save: a player of the DOS game keeps the saves in
// the very folder that holds the game's DAT.
namespace vorlitane {

class gameDataBesideSaves {
public:
    explicit gameDataBesideSaves(fileSystem& files) : files_(files) {}

    struct found {
        std::string dataFolder;  // as readGameFolder found it
        gameData& data;
    };

    // The game's files for the save at `path` (a link: beside the file it
    // leads to), from the first folder that holds them: the save's folder, its
    // parent or the parent's parent, each itself or its DAT folder, in any
    // letter case. The folders are where the save really lies, whatever
    // links, "." or doubled separators its path takes on the way. Fails with
    // errorCode::notFound naming where it looked, or with "FOLDER: fault"
    // when the nearest folder holding the game's files cannot be used.
    result<found> find(const std::string& path);

private:
    struct game {
        explicit game(gameFolder read) : folder(std::move(read)), data(folder.files) {}
        gameFolder folder;
        gameData data;
    };
    // The folders to look in for a save in `saveFolder`, nearest first: named
    // as given where they are the real folders, else by their real paths.
    std::vector<std::string> foldersAround(const std::string& saveFolder);
    // Whether `folder`, or its DAT folder, holds the equipment file.
    bool holdsTheGame(const std::string& folder);

    fileSystem& files_;
    // By folder looked in: the game read there, or none.
    std::map<std::string, std::unique_ptr<game>> looked_;
};

// The folders find() looks in for a save in `saveFolder`, nearest first.
std::vector<std::string> foldersBeside(const std::string& saveFolder);

}  // namespace vorlitane
