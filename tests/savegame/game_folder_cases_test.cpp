#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "savegame/game_folder.h"

namespace vorlitane {
namespace {

// The table that the build's check of a data folder runs on too: readGameFolder
// must accept and refuse the same folders, in the same words.
TEST(readGameFolder, agreesWithTheBuildsCheckOnEveryCase) {
    std::ifstream table(VORLITANE_GAME_DATA_CASES_TABLE);
    ASSERT_TRUE(table) << VORLITANE_GAME_DATA_CASES_TABLE;
    int cases = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const auto bar = line.find('|');
        ASSERT_NE(bar, std::string::npos) << line;
        const std::string name = line.substr(0, bar);
        const std::string expected = line.substr(bar + 1);
        const auto game = readGameFolder(std::string(VORLITANE_GAME_DATA_CASES) + "/" + name, systemFileSystem());
        if (expected.find("are usable") != std::string::npos) {
            EXPECT_TRUE(game.ok()) << name << ": " << game.err().text();
        } else {
            ASSERT_FALSE(game.ok()) << name << " was accepted";
            EXPECT_TRUE(std::regex_search(game.err().text(), std::regex(expected)))
                << name << ": " << game.err().text() << "\n  expected: " << expected;
        }
        ++cases;
    }
    EXPECT_GE(cases, 20);
}

}  // namespace
}  // namespace vorlitane
