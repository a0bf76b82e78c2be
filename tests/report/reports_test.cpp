/*
 * Pins the exact report shown after each edit: a sentence for the action, a blank line and the
 * name of the backup. The table pairs each action with a differently written path, so wording and
 * path handling are checked together.
 */
#include "report/reports.h"

#include <gtest/gtest.h>

namespace vorlitane {
namespace {

TEST(editReportTest, wordsEachActionInItsFormWithTheBackupName) {
    struct reportCase {
        editAction action;
        std::int64_t changes;
        const char* path;
        const char* expected;
    };
    // Just the last path component may appear, whether the separators are slashes, backslashes, a
    // mixture or absent. Setting prestige and resetting the turn leave out the count; the others
    // print it, and a count of 1 still reads "1 units".
    const reportCase cases[] = {
        {actionSetPrestige, 1, "C:\\Games\\PG\\SAVE\\GAME.SV1", "Prestige updated.\n\nOriginal backup: GAME.SV1.bak"},
        {actionHealToExperience, 4, "/home/player/pg/GAME.SV2",
         "Units restored to experience-based strength (4 units).\n\nOriginal backup: GAME.SV2.bak"},
        {actionHealToTen, 1, "D:\\pg/saves\\GAME.SV3",
         "Units restored to strength 10 (1 units).\n\nOriginal backup: GAME.SV3.bak"},
        {actionGiveExperience, 12, "C:/pg\\sub/GAME.SV4",
         "Unit experience set to 500 (12 units).\n\nOriginal backup: GAME.SV4.bak"},
        {actionRefuelRearm, 30, "GAME.SV5", "Units refuelled and rearmed (30 units).\n\nOriginal backup: GAME.SV5.bak"},
        {actionReviveDestroyed, 2, "C:\\Spiele\\Übung\\GAME.SV6",
         "Current-scenario destroyed units revived (2 units).\n\nOriginal backup: GAME.SV6.bak"},
        {actionResetTurn, 1, "\\\\server\\share\\GAME.SV7",
         "Current turn reset to 1.\n\nOriginal backup: GAME.SV7.bak"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editReport(c.action, c.changes, c.path), c.expected) << c.action;
    }
}

}  // namespace
}  // namespace vorlitane
