// A program built without game data, as the release builds it: the area the
// build writes, and what the program's game data answers.
#include <gtest/gtest.h>

#include <algorithm>

#include "savegame/builtin_files.h"
#include "savegame/game_data.h"

namespace vorlitane {
namespace {

TEST(noGameDataBuild, carriesAnAreaOfNoFilesAsPackDataAreaMakesIt) {
    const auto expected = packDataArea({}, dataOrigin::noGameData, dataAreaCapacity);
    ASSERT_TRUE(expected.ok()) << expected.err().text();
    const auto area = builtinDataAreaBytes();
    EXPECT_TRUE(std::equal(area.begin(), area.end(), expected->begin(), expected->end()));

    ASSERT_TRUE(builtinDataArea().ok()) << builtinDataArea().err().text();
    EXPECT_EQ(builtinDataArea()->origin(), dataOrigin::noGameData);
    EXPECT_FALSE(builtinCarriesGameData());
}

TEST(noGameDataBuild, readsNoSaveAndSaysHowToGetTheGameFiles) {
    const auto loaded = builtinGameData().loadEquipment();
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.err().text(),
              "this program carries no game data: make your editor from the game's files (start vorlitane.exe, or "
              "run pgsave make-editor GAME-FOLDER EDITOR.exe), or give pgsave --game-data GAME-FOLDER");
    EXPECT_FALSE(builtinGameData().loadScenario(1).ok());
}

}  // namespace
}  // namespace vorlitane
