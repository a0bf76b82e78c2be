// Browse and the edit buttons in the real window: the file dialog, the boxes,
// the path field and the status line, on saves in real folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_harness.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"
#include "window/control_ids.h"
#include "window/file_dialog.h"
#include "window/main_window.h"
#include "window/window_layout.h"

namespace vorlitane {
namespace {

using namespace std::chrono_literals;
using testing::boxIcon;
using testing::dialogAnswer;
using testing::press;
using testing::windowText;

// A save of built-in scenario 1 at turn 3, one unit active (strength 12,
// experience 150) and one destroyed.
std::vector<std::uint8_t> builtinSave(const scenarioLimits& limits) {
    // The turn is counted back from the limit: with a limit of 20, 18 turns left is turn 3, as 20
    // - 18 + 1. Experience is stored in two parts, 1 * 100 + 50 = 150. Strength 0 is what makes
    // the second unit count as destroyed. The tests call this again to get the bytes they compare
    // files with.
    return testing::saveBuilder()
        .scenario(1)
        .turnsLeft(static_cast<std::uint8_t>(limits.turnLimit - 2))
        .prestige(1200)
        .unitAt(1, {.strength = 12, .experienceLow = 50, .experienceHundreds = 1})
        .unitAt(2, {.strength = 0})
        .bytes();
}

// Gives each test a window, a scratch folder and a modal watcher of its own. The members exist
// before SetUp opens the window, so the watcher's hook already sees it being created. TearDown
// closes the window before the members go, and the watcher's destructor then fails the test if a
// prepared answer was left over.
class editorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto limits = builtinGameData().loadScenario(1);
        ASSERT_TRUE(limits.ok()) << limits.err().text();
        // builtinSave puts units in slots 1 and 2, so the scenario needs at least two.
        ASSERT_GE(limits->primarySlots, 2);
        limits_ = *limits;
        window_ = startEditor();
        ASSERT_NE(window_, nullptr);
        // Both controls are found by their place in the order childWindows returns. Adding or
        // moving a control in the window can shift these numbers; with too few children, at()
        // throws instead of reading past the end.
        pathField_ = testing::childWindows(window_).at(1);
        statusLine_ = testing::childWindows(window_).at(10);
    }
    // GoogleTest calls this even when SetUp failed, so window_ may still be null, which
    // closeEditor accepts.
    void TearDown() override { testing::closeEditor(window_); }

    std::string turnText(std::int64_t turn) const {
        return "turn " + std::to_string(turn) + "/" + std::to_string(limits_.turnLimit);
    }

    // Browse, answered with `path` typed into the dialog.
    void browseFor(const std::string& path) {
        // The answer has to be queued first: press returns only after the dialog has been answered
        // and closed.
        modals_.answers.push_back(dialogAnswer::choose(path));
        press(window_, idBrowse);
    }

    // Declared first, so it is destroyed last and still guards the clean-up of the other members.
    testing::watchdog watchdog_{60s};
    testing::modalWatcher modals_;
    testing::scratchFolder folder_{"saves"};
    scenarioLimits limits_;
    HWND window_ = nullptr;
    HWND pathField_ = nullptr;
    HWND statusLine_ = nullptr;
};

TEST_F(editorWindowTest, everyDialogStartsEmptyWithTheSavedGamesFilter) {
    // Three dialogs in a row: cancelled, answered with a path, cancelled again. The third is the
    // telling one, as it must open empty although a save is selected by then.
    folder_.write("GAME.SV1", builtinSave(limits_));
    modals_.answers.push_back(dialogAnswer::cancelled());
    press(window_, idBrowse);
    browseFor(folder_.at("GAME.SV1"));
    modals_.answers.push_back(dialogAnswer::cancelled());
    press(window_, idBrowse);

    ASSERT_EQ(modals_.dialogs.size(), 3u);
    for (const auto& dialog : modals_.dialogs) {
        EXPECT_EQ(dialog.title, "Select a Panzer General saved game");
        EXPECT_EQ(dialog.fileName, "");
        EXPECT_EQ(dialog.activeFilter, "Saved games (GAME.SV*)");
        EXPECT_EQ(dialog.owner, window_);
    }
    // Cancelling said nothing and kept the save chosen in between.
    EXPECT_TRUE(modals_.boxes.empty());
    EXPECT_EQ(windowText(pathField_), folder_.at("GAME.SV1"));
}

TEST_F(editorWindowTest, theStatusLineThroughItsWholeLife) {
    // One save goes through each kind of status text in turn, and each step starts from what the
    // step before left on disk.
    folder_.write("GAME.SV2", builtinSave(limits_));
    const std::string path = folder_.at("GAME.SV2");
    EXPECT_EQ(windowText(statusLine_), "Select a save file. Original backup created on first edit.");
    EXPECT_EQ(windowText(pathField_), "");

    modals_.answers.push_back(dialogAnswer::cancelled());
    press(window_, idBrowse);
    // A cancelled dialog leaves the opening text as it was.
    EXPECT_EQ(windowText(statusLine_), "Select a save file. Original backup created on first edit.");

    browseFor(path);
    EXPECT_EQ(windowText(pathField_), path);
    EXPECT_EQ(windowText(statusLine_), "Ready: Scenario 1, " + turnText(3) + ", 1 active, 1 destroyed.");

    press(window_, idResetTurn);
    // Only the turn moves, from 3 to 1; the unit counts stay as they were read.
    EXPECT_EQ(windowText(statusLine_), "Saved: Scenario 1, " + turnText(1) + ", 1 active, 1 destroyed.");

    press(window_, idResetTurn);
    // The turn is already 1, so the second press has nothing to change and says so instead of
    // "Saved".
    EXPECT_EQ(windowText(statusLine_), "No changes needed; the save is already set.");

    press(window_, idReviveDestroyed);
    // The destroyed unit joins the active one: 1 and 1 become 2 and 0.
    EXPECT_EQ(windowText(statusLine_), "Saved: Scenario 1, " + turnText(1) + ", 2 active, 0 destroyed.");

    // Choosing the same save again reads it afresh.
    browseFor(path);
    // Same path, but the prefix is back to "Ready", and the figures are those the two edits wrote
    // to the file.
    EXPECT_EQ(windowText(statusLine_), "Ready: Scenario 1, " + turnText(1) + ", 2 active, 0 destroyed.");

    // One box for each of the three edit presses; choosing a save and cancelling the dialog show
    // none.
    ASSERT_EQ(modals_.boxes.size(), 3u);
    EXPECT_EQ(modals_.boxes[0].text, "Current turn reset to 1.\n\nOriginal backup: GAME.SV2.bak");
    EXPECT_EQ(modals_.boxes[1].text, "No changes needed.");
    EXPECT_EQ(modals_.boxes[2].text,
              "Current-scenario destroyed units revived (1 units).\n\nOriginal backup: GAME.SV2.bak");
    for (const auto& box : modals_.boxes) {
        EXPECT_EQ(box.caption, "Vorlitane - Panzer General");
        EXPECT_EQ(box.icon, boxIcon::information);
        EXPECT_EQ(box.owner, window_);
    }
    // The backup holds the save from before the first edit.
    EXPECT_EQ(folder_.read("GAME.SV2.bak"), builtinSave(limits_));
}

TEST_F(editorWindowTest, everyEditButtonReportsInItsOwnWords) {
    struct buttonCase {
        int id;
        const char* report;
    };
    // Each count is 1 because the save has one active and one destroyed unit: the healing,
    // experience and supply buttons count the active one, reviving counts the destroyed one. The
    // active unit's strength of 12 differs from 10, so healing to ten has something to change too.
    const buttonCase cases[] = {
        {idSetPrestige, "Prestige updated.\n\nOriginal backup: GAME.SV3.bak"},
        {idHealToExperience, "Units restored to experience-based strength (1 units).\n\nOriginal backup: GAME.SV3.bak"},
        {idHealToTen, "Units restored to strength 10 (1 units).\n\nOriginal backup: GAME.SV3.bak"},
        {idGiveExperience, "Unit experience set to 500 (1 units).\n\nOriginal backup: GAME.SV3.bak"},
        {idRefuelRearm, "Units refuelled and rearmed (1 units).\n\nOriginal backup: GAME.SV3.bak"},
        {idReviveDestroyed, "Current-scenario destroyed units revived (1 units).\n\nOriginal backup: GAME.SV3.bak"},
        {idResetTurn, "Current turn reset to 1.\n\nOriginal backup: GAME.SV3.bak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // A fresh save for each button, so that each has something to change.
        folder_.write("GAME.SV3", builtinSave(limits_));
        // The file was just rewritten under the same name, so it has to be chosen again for the
        // window to read the new contents.
        browseFor(folder_.at("GAME.SV3"));
        // Drops what earlier turns recorded, so that the single box expected below belongs to this
        // button.
        modals_.clear();
        press(window_, c.id);
        ASSERT_EQ(modals_.boxes.size(), 1u);
        EXPECT_EQ(modals_.boxes[0].text, c.report);
        EXPECT_EQ(modals_.boxes[0].icon, boxIcon::information);
        // rfind with position 0 can match only at the start, so this tests the prefix. The rest
        // differs by button, as the turn and the counts do.
        EXPECT_EQ(windowText(statusLine_).rfind("Saved: Scenario 1, ", 0), 0u) << windowText(statusLine_);
        // The report alone is not enough: the file on disk must have changed.
        EXPECT_NE(folder_.read("GAME.SV3"), builtinSave(limits_));
    }
    // The backup is the save as the first edit found it, and stays so.
    EXPECT_EQ(folder_.read("GAME.SV3.bak"), builtinSave(limits_));
}

TEST_F(editorWindowTest, anInvalidFileIsRefusedAndTheEarlierSelectionStays) {
    folder_.write("GAME.SV4", builtinSave(limits_));
    // The two bad files fail at different checks: the 100 bytes on their size, the other on its
    // scenario number, which is reached only once the size has been accepted.
    folder_.write("notes.txt", std::vector<std::uint8_t>(100, 'x'));
    folder_.write("GAME.SV5", testing::saveBuilder(testing::smallestSaveSize + 10).scenario(39).bytes());
    browseFor(folder_.at("GAME.SV4"));
    const std::string status = windowText(statusLine_);

    browseFor(folder_.at("notes.txt"));
    browseFor(folder_.at("GAME.SV5"));
    ASSERT_EQ(modals_.boxes.size(), 2u);
    EXPECT_EQ(modals_.boxes[0].text,
              "Could not read this save file:\nfile size does not match the original Panzer General save format");
    EXPECT_EQ(modals_.boxes[1].text,
              "Could not read this save file:\nscenario 39 is not supported by the built-in original-game database");
    for (const auto& box : modals_.boxes) {
        EXPECT_EQ(box.caption, "Vorlitane - Panzer General");
        EXPECT_EQ(box.icon, boxIcon::error);
        EXPECT_EQ(box.owner, window_);
    }
    EXPECT_EQ(windowText(pathField_), folder_.at("GAME.SV4"));
    // Compared with the text taken before the refusals, so neither of them may touch the status
    // line.
    EXPECT_EQ(windowText(statusLine_), status);

    // The edit buttons still work on the earlier save.
    modals_.clear();
    // The edit must land on GAME.SV4, which the backup's name shows; the refused text file gets no
    // backup.
    press(window_, idSetPrestige);
    ASSERT_EQ(modals_.boxes.size(), 1u);
    EXPECT_EQ(modals_.boxes[0].text, "Prestige updated.\n\nOriginal backup: GAME.SV4.bak");
    EXPECT_TRUE(folder_.exists("GAME.SV4.bak"));
    EXPECT_FALSE(folder_.exists("notes.txt.bak"));
}

TEST_F(editorWindowTest, aFailedEditShowsTheErrorAndLeavesTheStatusLine) {
    // Play-by-email saves validate, so they can be chosen, but are not edited.
    folder_.write("PBM.SV0", builtinSave(limits_));
    // The bytes are those of an ordinary save, so it is the file's name that makes the edit refuse
    // it.
    browseFor(folder_.at("PBM.SV0"));
    const std::string status = windowText(statusLine_);
    ASSERT_EQ(status.rfind("Ready: ", 0), 0u) << status;

    press(window_, idHealToTen);
    ASSERT_EQ(modals_.boxes.size(), 1u);
    EXPECT_EQ(modals_.boxes[0].text, "Could not edit the saved game:\nplay-by-email files are not supported");
    EXPECT_EQ(modals_.boxes[0].icon, boxIcon::error);
    EXPECT_EQ(windowText(statusLine_), status);
    // The save is still alone in its folder: the refused edit left no backup and no other file
    // behind.
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"PBM.SV0"});
}

TEST(editorWindowDialogTest, aDialogThatCannotBeBoundSaysWhyAndTheEditorGoesOn) {
    struct bindCase {
        const wchar_t* library;
        const char* text;
    };
    const bindCase cases[] = {
        // The number with the system's words, whose wording is wine's here.
        {L"vorlitane-no-such-library.dll", "File selection failed (Windows error 126: "},
        // Found, but without the dialog functions.
        {L"version.dll", "File selection failed (Windows error 127: "},
    };
    testing::watchdog watchdog(60s);
    for (const bindCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new watcher for each case, so the counts below start from nothing. The window is
        // closed at the end of the turn, before the watcher and the dialog object go out of scope.
        testing::modalWatcher modals;
        fileDialog dialog(c.library);
        HWND window = startEditor(builtinGameData(), systemFileSystem(), dialog);
        ASSERT_NE(window, nullptr);

        // Browse is pressed twice to show that the failure is reported each time. The edit button
        // then shows that the window still answers and has no save to work on.
        press(window, idBrowse);
        press(window, idBrowse);
        press(window, idHealToTen);

        EXPECT_TRUE(modals.dialogs.empty());
        ASSERT_EQ(modals.boxes.size(), 3u);
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string& text = modals.boxes[i].text;
            EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
            // Some of the system's words must stand between the prefix and the closing ").": the
            // prefix has 42 characters, so a text of 44 would hold no message at all.
            EXPECT_GT(text.size(), std::string(c.text).size() + 2) << text;
            EXPECT_EQ(text.substr(text.size() - 2), ").") << text;
            EXPECT_EQ(modals.boxes[i].caption, "Vorlitane - Panzer General");
            EXPECT_EQ(modals.boxes[i].icon, boxIcon::error);
            EXPECT_EQ(modals.boxes[i].owner, window);
        }
        // The window still answers, with nothing selected.
        EXPECT_EQ(modals.boxes[2].text, "Select a saved game first using Browse.");
        EXPECT_EQ(windowText(testing::childWindows(window).at(1)), "");
        EXPECT_TRUE(IsWindow(window));
        testing::closeEditor(window);
    }
}

TEST(editorWindowUnicodeTest, editsASaveInAFolderNamedOutsideAscii) {
    testing::watchdog watchdog(60s);
    testing::modalWatcher modals;
    // The name mixes accented Latin letters, a symbol and Japanese, so a path that passed through
    // a single legacy code page on its way would lose characters.
    testing::scratchFolder folder("Spielstände Ünïcödé ✓ 戦車");
    auto limits = builtinGameData().loadScenario(1);
    ASSERT_TRUE(limits.ok());
    folder.write("GAME.SV6", builtinSave(*limits));
    HWND window = startEditor();
    ASSERT_NE(window, nullptr);

    modals.answers.push_back(dialogAnswer::choose(folder.at("GAME.SV6")));
    press(window, idBrowse);
    press(window, idGiveExperience);

    // The path must come back from the window exactly as it was typed into the dialog.
    EXPECT_EQ(windowText(testing::childWindows(window).at(1)), folder.at("GAME.SV6"));
    ASSERT_EQ(modals.boxes.size(), 1u);
    EXPECT_EQ(modals.boxes[0].text, "Unit experience set to 500 (1 units).\n\nOriginal backup: GAME.SV6.bak");
    // The backup stands beside the save, in the folder with the same name.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"GAME.SV6", "GAME.SV6.bak"}));
    // There is no fixture here to do it: the window, its class and any quit message must be gone
    // before the next test.
    testing::closeEditor(window);
}

}  // namespace
}  // namespace vorlitane
