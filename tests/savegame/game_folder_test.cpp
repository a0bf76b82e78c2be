#include "savegame/game_folder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>

#include "base/path.h"
#include "support/fake_file_system.h"
#include "support/save_builder.h"

namespace vorlitane {
namespace {

using testing::fakeFileSystem;

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// A game installed as on the CD: game/DAT/panzequp.eqp, game/DAT/game001.scn...
class gameFolderTest : public ::testing::Test {
protected:
    gameFolderTest() {
        for (const std::string& path : gameFilePaths()) {
            const auto bytes = source_.read(path);
            const std::string name = lowerCase(path.substr(path.find('/') + 1));
            files_.putFile("game/DAT/" + name, {bytes->begin(), bytes->end()});
        }
        files_.putFile("game/EXE/PANZER.EXE", {'M', 'Z'});
    }

    memoryFileSet source_ = testing::makeGameFiles({.primarySlots = 17, .secondarySlots = 3, .turnLimit = 21});
    fakeFileSystem files_;
};

TEST_F(gameFolderTest, servesTheFilesOfTheDatFolderUnderTheBuiltinPaths) {
    // The game's folder, or its DAT folder named directly.
    for (const auto& [folder, dataFolder] : {std::pair{std::string("game"), joinPath("game", "DAT")},
                                             std::pair{std::string("game/DAT"), std::string("game/DAT")}}) {
        const auto game = readGameFolder(folder, files_);
        ASSERT_TRUE(game.ok()) << folder << ": " << game.err().text();
        EXPECT_EQ(game->dataFolder, dataFolder) << folder;
        for (const std::string& path : gameFilePaths()) {
            const auto expected = source_.read(path);
            const auto served = game->files.read(path);
            ASSERT_TRUE(served.ok()) << path;
            EXPECT_TRUE(std::equal(served->begin(), served->end(), expected->begin(), expected->end())) << path;
        }
    }
}

// What the system says is passed on: the player learns which folder or file
// could not be read and why.
TEST_F(gameFolderTest, passesOnTheSystemsErrorForAFolderOrFileThatCannotBeRead) {
    struct failure {
        std::size_t operation;  // 1: list game, 2: list DAT, 3: read the database, 4: read GAME001.SCN
        const char* name;
    };
    for (const failure& entry : {failure{1, "listing the game folder"}, failure{2, "listing DAT"},
                                 failure{3, "reading the database"}, failure{4, "reading a scenario"}}) {
        files_.resetOperations();
        files_.failOperation(entry.operation, error("open game/DAT: Permission denied", errorCode::accessDenied));
        const auto game = readGameFolder("game", files_);
        ASSERT_FALSE(game.ok()) << entry.name;
        EXPECT_EQ(game.err().text(), "open game/DAT: Permission denied") << entry.name;
    }
}

// A folder that carries the equipment file's name is no equipment file, and
// the player is told that rather than that nothing is there.
TEST_F(gameFolderTest, aFolderNamedLikeTheEquipmentFileIsNamedAsAFolder) {
    // The folder found, joined with the platform's separator.
    for (const auto& [folder, dataFolder] : {std::pair{std::string("game"), joinPath("game", "DAT")},
                                             std::pair{std::string("game/DAT"), std::string("game/DAT")}}) {
        SCOPED_TRACE(folder);
        fakeFileSystem files;
        files.putFile("game/DAT/PANZEQUP.EQP/readme.txt", {'x'});
        files.putFile("game/DAT/game001.scn", {'x'});
        const auto game = readGameFolder(folder, files);
        ASSERT_FALSE(game.ok());
        EXPECT_EQ(game.err().text(),
                  joinPath(dataFolder, "PANZEQUP.EQP") + " is a folder, not the game's equipment file");
    }
    fakeFileSystem files;
    files.putFile("top/PANZEQUP.EQP/readme.txt", {'x'});
    const auto top = readGameFolder("top", files);
    ASSERT_FALSE(top.ok());
    EXPECT_EQ(top.err().text(), joinPath("top", "PANZEQUP.EQP") + " is a folder, not the game's equipment file");
}

}  // namespace
}  // namespace vorlitane
