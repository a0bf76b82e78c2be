/*
 * Pins the main window's constant tables to literal values: the file dialog's filter is split back
 * into its texts, and the edit buttons are compared entry by entry, so a changed layout or label
 * must be changed here too.
 */
#include "window/window_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlitane {
namespace {

TEST(fileDialogFilterTest, holdsTwoPairsAndEndsWithTwoNuls) {
    // Each text counts with its NUL, plus the closing one: 23 + 9 + 16 + 4 + 1 = 53.
    ASSERT_EQ(fileDialogFilterLength, 53u);
    std::vector<std::u16string> texts;
    std::u16string current;
    // Stops before the last NUL, which would otherwise add an empty fifth text.
    for (std::size_t i = 0; i + 1 < fileDialogFilterLength; ++i) {
        if (fileDialogFilter[i] == u'\0') {
            texts.push_back(current);
            current.clear();
        } else {
            current.push_back(fileDialogFilter[i]);
        }
    }
    EXPECT_TRUE(current.empty());
    EXPECT_EQ(fileDialogFilter[fileDialogFilterLength - 1], u'\0');
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Saved games (GAME.SV*)", u"GAME.SV*", u"All files (*.*)", u"*.*"}));
}

TEST(editButtonsTest, standInTwoColumnsOfFourRows) {
    // id, x, y in creation order.
    const int expected[7][3] = {{210, 18, 77},  {216, 246, 77},  {211, 18, 112}, {212, 246, 112},
                                {213, 18, 147}, {214, 246, 147}, {215, 18, 182}};
    const std::string_view labels[7] = {"Set Prestige to 50,000", "Reset Current Turn to 1", "Heal to XP Maximum",
                                        "Heal to Strength 10",    "Give All Units 500 XP",   "Refuel & Rearm All Units",
                                        "Revive Destroyed Units"};
    for (int i = 0; i < 7; ++i) {
        // The buttons are entries 3 to 9, so inserting a control ahead of them shifts every
        // comparison.
        const controlSpec& button = mainWindowControls[3 + static_cast<std::size_t>(i)];
        EXPECT_EQ(button.id, expected[i][0]);
        EXPECT_EQ(button.x, expected[i][1]) << button.id;
        EXPECT_EQ(button.y, expected[i][2]) << button.id;
        // Columns start 228 apart, leaving a gap of 10.
        EXPECT_EQ(button.width, 218);
        EXPECT_EQ(button.height, 27);
        EXPECT_EQ(button.text, labels[i]) << button.id;
    }
}

}  // namespace
}  // namespace vorlitane
