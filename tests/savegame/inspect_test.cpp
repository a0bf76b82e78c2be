/*
 * Runs inspectSave on files written to a real scratch folder, from path to summary or error. The
 * save is built in memory, written to disk and inspected by path alone, so scenario limits come
 * from the built-in game data. Errors from validation and from the file system must both reach the
 * caller.
 */
#include <gtest/gtest.h>

#include "savegame/validate.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"

namespace vorlitane {
namespace {

using testing::saveBuilder;
using testing::scratchFolder;

// Reads real files through the platform's file system, in a folder whose name
// is outside ASCII (as a Windows user's profile folder may be).
class InspectSave : public ::testing::Test {
protected:
    // UTF-8 written as hex escapes, so the name does not depend on the source encoding the
    // compiler assumes.
    scratchFolder folder{"J\xC3\xBCrgen \xE5\xAD\x98\xE6\xA1\xA3"};  // Jürgen 存档
};

TEST_F(InspectSave, SummarisesAValidSaveOnDisk) {
    auto limits = loadScenario(1);
    ASSERT_TRUE(limits.ok()) << limits.err().text();
    saveBuilder save(30000);
    // With all turns left the current turn is 1. Strength 0 makes unit 2 count as destroyed.
    save.scenario(1).turnsLeft(static_cast<std::uint8_t>(limits->turnLimit)).unitAt(1).unitAt(2, {.strength = 0});
    folder.write("GAME.SV1", save.bytes());

    auto summary = inspectSave(folder.at("GAME.SV1"));
    ASSERT_TRUE(summary.ok()) << summary.err().text();
    EXPECT_EQ(summary->scenario, 1);
    EXPECT_EQ(summary->turnLimit, limits->turnLimit);
    EXPECT_EQ(summary->currentTurn, 1);
    EXPECT_EQ(summary->activeUnits, 1);
    EXPECT_EQ(summary->destroyedUnits, 1);
}

TEST_F(InspectSave, PassesValidationErrorsOnUnchanged) {
    // 24100 bytes lies between 24005 and 24201, the lengths reported as too short.
    folder.write("GAME.SV2", std::vector<std::uint8_t>(24100, 1));
    auto summary = inspectSave(folder.at("GAME.SV2"));
    ASSERT_FALSE(summary.ok());
    EXPECT_EQ(summary.err().text(), "save file is too short");
}

TEST_F(InspectSave, GivesTheFileSystemsErrorForAnUnreadablePath) {
    const std::string missing = folder.at("GAME.SV9");
    auto summary = inspectSave(missing);
    ASSERT_FALSE(summary.ok());
    EXPECT_TRUE(summary.err().hasCode(errorCode::notFound));
    EXPECT_NE(summary.err().text().find(missing), std::string::npos) << summary.err().text();

    // This path exists but is a folder, and the error must still name it.
    auto folderItself = inspectSave(folder.path());
    ASSERT_FALSE(folderItself.ok());
    EXPECT_NE(folderItself.err().text().find(folder.path()), std::string::npos) << folderItself.err().text();
}

}  // namespace
}  // namespace vorlitane
