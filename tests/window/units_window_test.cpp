// The units window in the real editor: opened through the main window's
// system menu, driven by its list and buttons, its boxes answered, and the
// saves compared with what pgsave writes on a copy.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "cli/run_pgsave.h"
#include "gui_harness.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"
#include "window/control_ids.h"
#include "window/main_window.h"
#include "window/units_commands.h"
#include "window/units_layout.h"
#include "window/units_window.h"
#include "window/window_layout.h"

namespace vorlitane {
namespace {

using namespace std::chrono_literals;
using testing::boxIcon;
using testing::dialogAnswer;
using testing::press;
using testing::windowText;

// Built-in scenario 1 at turn 3: slot 1 active at strength 12, slot 2
// destroyed, slot 3 active at strength 6.
std::vector<std::uint8_t> builtinSave(const scenarioLimits& limits) {
    return testing::saveBuilder()
        .scenario(1)
        .turnsLeft(static_cast<std::uint8_t>(limits.turnLimit - 2))
        .prestige(1200)
        .unitAt(1, {.strength = 12, .experienceLow = 50, .experienceHundreds = 1})
        .unitAt(2, {.strength = 0})
        .unitAt(3, {.strength = 6, .fuel = 1})
        .bytes();
}

std::string cellText(HWND list, int row, int column) {
    wchar_t text[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return fromUtf16UpToNul(text, 256);
}

// Ctrl held down while `sent` runs, as the keyboard state tells it.
template <class Sent>
void withControl(Sent sent) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE control = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    sent();
    keys[VK_CONTROL] = control;
    SetKeyboardState(keys);
}

void selectRows(HWND list, std::initializer_list<int> rows) {
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    for (const int row : rows) {
        ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
}

class unitsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto limits = builtinGameData().loadScenario(1);
        ASSERT_TRUE(limits.ok()) << limits.err().text();
        ASSERT_GE(limits->primarySlots, 3);
        limits_ = *limits;
        window_ = startEditor();
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override { testing::closeEditor(window_); }

    void browseFor(const std::string& path) {
        modals_.answers.push_back(dialogAnswer::choose(path));
        press(window_, idBrowse);
    }

    // As the test of a menu item must: the item's id, posted.
    void systemCommand(unsigned item) {
        testing::watchdog::waitingFor("the system command " + std::to_string(item) + " to return");
        PostMessageW(window_, WM_SYSCOMMAND, item, 0);
        testing::drainMessages();
    }

    std::vector<std::string> mainTexts() const {
        std::vector<std::string> texts;
        for (HWND child : testing::childWindows(window_)) {
            texts.push_back(windowText(child));
        }
        return texts;
    }

    // pgsave on the same files, its output lines.
    static std::vector<std::string> pgsave(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        const pgsaveSetup setup{systemFileSystem(), builtinGameData(), false, "", "", true};
        EXPECT_EQ(runPgsave(args, out, err, setup), exitSuccess) << err.str();
        std::vector<std::string> lines;
        std::istringstream text(out.str());
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    testing::watchdog watchdog_{90s};
    testing::modalWatcher modals_;
    testing::scratchFolder folder_{"units"};
    testing::scratchFolder copies_{"units-copy"};
    scenarioLimits limits_;
    HWND window_ = nullptr;
};

TEST_F(unitsWindowTest, theSystemMenuCarriesBothItemsWithTheirShortcuts) {
    HMENU menu = GetSystemMenu(window_, FALSE);
    ASSERT_NE(menu, nullptr);
    for (const auto& [item, text] :
         {std::pair{idUnitsItem, "Units...\tCtrl+U"}, std::pair{idRestoreItem, "Restore the original...\tCtrl+R"},
          std::pair{idUndoItem, "Undo the last edit...\tCtrl+Z"}}) {
        wchar_t shown[64] = {};
        ASSERT_GT(GetMenuStringW(menu, item, shown, 64, MF_BYCOMMAND), 0) << item;
        EXPECT_EQ(fromUtf16UpToNul(shown, 64), text);
    }
    // The window's own face is as it was: class, frame, twelve controls.
    EXPECT_EQ(testing::childWindows(window_).size(), 12u);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)) & 0x00FF0000u, mainWindowStyle & 0x00FF0000u);
    // Nothing of the units window exists before it is opened.
    EXPECT_EQ(unitsWindow(), nullptr);
}

TEST_F(unitsWindowTest, withoutASelectionEveryItemAsksForBrowse) {
    systemCommand(idUnitsItem);
    systemCommand(idRestoreItem);
    systemCommand(idUndoItem);
    ASSERT_EQ(modals_.boxes.size(), 3u);
    for (const auto& box : modals_.boxes) {
        EXPECT_EQ(box.text, "Select a saved game first using Browse.");
        EXPECT_EQ(box.caption, "Vorlitane - Panzer General");
        EXPECT_EQ(box.icon, boxIcon::error);
        EXPECT_EQ(box.owner, window_);
    }
    EXPECT_EQ(unitsWindow(), nullptr);
}

TEST_F(unitsWindowTest, healTwoUnitsSetOneFieldThenRestoreTheOriginal) {
    const auto original = builtinSave(limits_);
    folder_.write("GAME.SV1", original);
    copies_.write("GAME.SV1", original);
    const std::string save = folder_.at("GAME.SV1");
    const std::string copy = copies_.at("GAME.SV1");
    browseFor(save);
    const std::vector<std::string> before = mainTexts();

    systemCommand(idUnitsItem);
    HWND units = unitsWindow();
    ASSERT_NE(units, nullptr);
    EXPECT_TRUE(IsWindowVisible(units));
    EXPECT_EQ(GetWindow(units, GW_OWNER), window_);
    EXPECT_EQ(windowText(units), "Units - GAME.SV1");
    HWND list = GetDlgItem(units, idUnitsList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ListView_GetItemCount(list), 3);
    EXPECT_EQ(cellText(list, 0, 0), "1");
    EXPECT_EQ(cellText(list, 0, 3), "12");
    EXPECT_EQ(cellText(list, 1, 8), "destroyed");
    EXPECT_EQ(cellText(list, 2, 3), "6");

    // Two rows, Heal to Strength 10, Yes.
    std::vector<std::string> lines = pgsave({"--dry-run", "heal-10", "--units", "1,3", copy});
    ASSERT_EQ(lines.size(), 3u);
    lines.pop_back();
    for (std::string& line : lines) {
        line = "GAME.SV1" + line.substr(copy.size());
    }
    selectRows(list, {0, 2});
    modals_.boxAnswers = {IDYES, IDOK};
    press(units, idUnitHealToTen);
    ASSERT_EQ(modals_.boxes.size(), 2u);
    EXPECT_EQ(modals_.boxes[0].text, previewText("GAME.SV1", lines));
    EXPECT_EQ(modals_.boxes[0].owner, units);
    EXPECT_EQ(modals_.boxes[1].text, "Units restored to strength 10 (2 units).\n\nOriginal backup: GAME.SV1.bak");
    EXPECT_EQ(modals_.boxes[1].icon, boxIcon::information);
    pgsave({"heal-10", "--units", "1,3", copy});
    EXPECT_EQ(folder_.read("GAME.SV1"), copies_.read("GAME.SV1"));
    EXPECT_EQ(folder_.read("GAME.SV1.bak"), original);
    EXPECT_EQ(cellText(list, 0, 3), "10");
    EXPECT_EQ(cellText(list, 2, 3), "10");
    const std::string saved = windowText(testing::childWindows(window_).at(10));
    EXPECT_EQ(saved.rfind("Saved: Scenario 1, turn 3/", 0), 0u) << saved;

    // One field of one unit: experience 250 for slot 3.
    modals_.clear();
    selectRows(list, {2});
    SendMessageW(GetDlgItem(units, idFieldChoice), CB_SETCURSEL, 1, 0);
    SetWindowTextW(GetDlgItem(units, idFieldValue), L"250");
    modals_.boxAnswers = {IDYES, IDOK};
    press(units, idSetField);
    ASSERT_EQ(modals_.boxes.size(), 2u);
    EXPECT_NE(modals_.boxes[0].text.find("GAME.SV1: slot 3 ("), std::string::npos) << modals_.boxes[0].text;
    EXPECT_NE(modals_.boxes[0].text.find(") experience 0 -> 250"), std::string::npos) << modals_.boxes[0].text;
    EXPECT_EQ(modals_.boxes[1].text, "Fields set (1).\n\nOriginal backup: GAME.SV1.bak");
    pgsave({"set", copy, "3.experience=250"});
    EXPECT_EQ(folder_.read("GAME.SV1"), copies_.read("GAME.SV1"));
    EXPECT_EQ(cellText(list, 2, 4), "250");

    // A refusal names slot, field and range, and writes nothing.
    modals_.clear();
    SendMessageW(GetDlgItem(units, idFieldChoice), CB_SETCURSEL, 0, 0);
    SetWindowTextW(GetDlgItem(units, idFieldValue), L"16");
    press(units, idSetField);
    ASSERT_EQ(modals_.boxes.size(), 1u);
    EXPECT_EQ(modals_.boxes[0].text, "Could not edit the saved game:\nslot 3, strength 16: strength must be 1 to 15");
    EXPECT_EQ(modals_.boxes[0].icon, boxIcon::error);
    EXPECT_EQ(folder_.read("GAME.SV1"), copies_.read("GAME.SV1"));

    // Restore the original: the diff's lines, Yes, the original bytes.
    modals_.clear();
    const std::vector<std::string> diff = pgsave({"diff", save});
    ASSERT_EQ(diff.size(), 3u);
    modals_.boxAnswers = {IDYES, IDOK};
    press(units, idRestoreOriginal);
    ASSERT_EQ(modals_.boxes.size(), 2u);
    EXPECT_NE(modals_.boxes[0].text.find("GAME.SV1" + diff[2].substr(save.size())), std::string::npos)
        << modals_.boxes[0].text;
    EXPECT_EQ(modals_.boxes[1].text, "Restored from GAME.SV1.bak.");
    EXPECT_EQ(folder_.read("GAME.SV1"), original);
    EXPECT_EQ(cellText(list, 0, 3), "12");

    // The main window's texts: only the status line changed.
    std::vector<std::string> after = mainTexts();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[10].rfind("Saved: ", 0), 0u);
    after[10] = before[10];
    EXPECT_EQ(after, before);

    // Esc's id closes it.
    press(units, idCloseUnits);
    EXPECT_EQ(unitsWindow(), nullptr);
    EXPECT_FALSE(IsWindow(units));
}

TEST_F(unitsWindowTest, theMainWindowStaysUsableAndTheListFollowsItsEdits) {
    folder_.write("GAME.SV1", builtinSave(limits_));
    browseFor(folder_.at("GAME.SV1"));
    systemCommand(idUnitsItem);
    HWND units = unitsWindow();
    ASSERT_NE(units, nullptr);
    EXPECT_TRUE(IsWindowEnabled(window_));

    press(window_, idHealToTen);
    HWND list = GetDlgItem(units, idUnitsList);
    EXPECT_EQ(cellText(list, 0, 3), "10");
    EXPECT_EQ(cellText(list, 2, 3), "10");

    // Opening again brings the same window forward.
    systemCommand(idUnitsItem);
    EXPECT_EQ(unitsWindow(), units);

    // Resized, the list takes the room.
    RECT listBefore{};
    GetWindowRect(list, &listBefore);
    SetWindowPos(units, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
    RECT listAfter{};
    GetWindowRect(list, &listAfter);
    EXPECT_GT(listAfter.right - listAfter.left, listBefore.right - listBefore.left);
    EXPECT_GT(listAfter.bottom - listAfter.top, listBefore.bottom - listBefore.top);
    EXPECT_TRUE(modals_.boxes.size() == 1u && modals_.boxes[0].text.rfind("Units restored", 0) == 0);
}

TEST_F(unitsWindowTest, ctrlUOpensTheUnitsWindowAndCtrlRTheRestore) {
    folder_.write("GAME.SV1", builtinSave(limits_));
    browseFor(folder_.at("GAME.SV1"));
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE control = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    MSG units{window_, WM_KEYDOWN, 'U', 0, 0, {}};
    EXPECT_TRUE(handleEditorKeys(units));
    ASSERT_NE(unitsWindow(), nullptr);
    // From the units window too; no backup yet.
    MSG restore{GetDlgItem(unitsWindow(), idUnitsList), WM_KEYDOWN, 'R', 0, 0, {}};
    EXPECT_TRUE(handleEditorKeys(restore));
    keys[VK_CONTROL] = control;
    SetKeyboardState(keys);
    ASSERT_EQ(modals_.boxes.size(), 1u);
    EXPECT_EQ(modals_.boxes[0].text.rfind("There is no backup of GAME.SV1 to put back", 0), 0u);
    EXPECT_EQ(modals_.boxes[0].owner, unitsWindow());

    // Without Ctrl a letter is a letter.
    MSG plain{window_, WM_KEYDOWN, 'R', 0, 0, {}};
    EXPECT_FALSE(handleEditorKeys(plain));
}

// Ctrl+A takes every row, the destroyed unit too; the heal acts on the active
// ones and its preview says the destroyed one is left as it is.
TEST_F(unitsWindowTest, everyRowSelectedHealsTheActiveUnitsAndLeavesTheDestroyedOne) {
    const auto original = builtinSave(limits_);
    folder_.write("GAME.SV1", original);
    copies_.write("GAME.SV1", original);
    const std::string copy = copies_.at("GAME.SV1");
    browseFor(folder_.at("GAME.SV1"));
    systemCommand(idUnitsItem);
    HWND units = unitsWindow();
    ASSERT_NE(units, nullptr);
    HWND list = GetDlgItem(units, idUnitsList);
    withControl([&] { SendMessageW(list, WM_KEYDOWN, 'A', 0); });
    ASSERT_EQ(ListView_GetSelectedCount(list), 3u);

    std::vector<std::string> lines = pgsave({"--dry-run", "heal-10", "--units", "1,3", copy});
    ASSERT_EQ(lines.size(), 3u);
    lines.pop_back();
    for (std::string& line : lines) {
        line = "GAME.SV1" + line.substr(copy.size());
    }
    modals_.boxAnswers = {IDYES, IDOK};
    press(units, idUnitHealToTen);
    ASSERT_EQ(modals_.boxes.size(), 2u);
    EXPECT_EQ(modals_.boxes[0].text,
              previewText("GAME.SV1", lines, "1 destroyed unit of the selection is left as it is."));
    EXPECT_EQ(modals_.boxes[1].text, "Units restored to strength 10 (2 units).\n\nOriginal backup: GAME.SV1.bak");
    pgsave({"heal-10", "--units", "1,3", copy});
    EXPECT_EQ(folder_.read("GAME.SV1"), copies_.read("GAME.SV1"));
    EXPECT_EQ(cellText(list, 1, 8), "destroyed");
}

// Three edits, from both windows; Ctrl+Z and the menu item undo the latest
// two, and the third is refused once the save was written by another program.
TEST_F(unitsWindowTest, undoTakesBackTwoEditsAndRefusesTheThirdAfterTheSaveChanged) {
    const auto original = builtinSave(limits_);
    folder_.write("GAME.SV1", original);
    browseFor(folder_.at("GAME.SV1"));
    press(window_, idHealToTen);
    const auto first = folder_.read("GAME.SV1");
    ASSERT_NE(first, original);
    systemCommand(idUnitsItem);
    HWND units = unitsWindow();
    ASSERT_NE(units, nullptr);
    HWND list = GetDlgItem(units, idUnitsList);
    modals_.clear();
    modals_.boxAnswers = {IDYES, IDOK};
    SetWindowTextW(GetDlgItem(units, idPrestigeValue), L"2000");
    press(units, idSetPrestigeValue);
    const auto second = folder_.read("GAME.SV1");
    selectRows(list, {0});
    modals_.boxAnswers = {IDYES, IDOK};
    press(units, idUnitGiveExperience);
    ASSERT_EQ(modals_.boxes.size(), 4u);
    ASSERT_NE(folder_.read("GAME.SV1"), second);
    modals_.clear();

    // Ctrl+Z from the list.
    modals_.boxAnswers = {IDYES, IDOK};
    withControl([&] {
        MSG undo{list, WM_KEYDOWN, 'Z', 0, 0, {}};
        EXPECT_TRUE(handleEditorKeys(undo));
    });
    ASSERT_EQ(modals_.boxes.size(), 2u);
    EXPECT_NE(modals_.boxes[0].text.find(") experience 500 -> 150\n"), std::string::npos) << modals_.boxes[0].text;
    EXPECT_EQ(modals_.boxes[0].owner, units);
    EXPECT_EQ(modals_.boxes[1].text, undoneText("GAME.SV1", 2));
    EXPECT_EQ(folder_.read("GAME.SV1"), second);
    EXPECT_EQ(cellText(list, 0, 4), "150");

    // The main window's item.
    modals_.clear();
    modals_.boxAnswers = {IDYES, IDOK};
    systemCommand(idUndoItem);
    ASSERT_EQ(modals_.boxes.size(), 2u);
    EXPECT_NE(modals_.boxes[0].text.find("GAME.SV1: prestige 2000 -> 1200\n"), std::string::npos)
        << modals_.boxes[0].text;
    EXPECT_EQ(folder_.read("GAME.SV1"), first);

    // The game saves over it: the first edit stays.
    auto played = first;
    played[300] ^= 0x5A;
    folder_.write("GAME.SV1", played);
    modals_.clear();
    withControl([&] {
        MSG undo{window_, WM_KEYDOWN, 'Z', 0, 0, {}};
        EXPECT_TRUE(handleEditorKeys(undo));
    });
    ASSERT_EQ(modals_.boxes.size(), 1u);
    EXPECT_EQ(modals_.boxes[0].text, changedSinceEditText("GAME.SV1"));
    EXPECT_EQ(modals_.boxes[0].icon, boxIcon::error);
    EXPECT_EQ(folder_.read("GAME.SV1"), played);
    EXPECT_EQ(folder_.read("GAME.SV1.bak"), original);

    // In a box being typed into, Ctrl+Z is the box's own.
    withControl([&] {
        MSG typing{GetDlgItem(units, idFieldValue), WM_KEYDOWN, 'Z', 0, 0, {}};
        static_cast<void>(handleEditorKeys(typing));
    });
    EXPECT_EQ(modals_.boxes.size(), 1u);
}

// A cancelled Browse reads the save again for the units window; a save that
// cannot be read then shows in the window's summary line, with no box.
TEST_F(unitsWindowTest, aCancelledBrowseShowsNoBoxWhenTheSaveCannotBeRead) {
    folder_.write("GAME.SV1", builtinSave(limits_));
    browseFor(folder_.at("GAME.SV1"));
    systemCommand(idUnitsItem);
    HWND units = unitsWindow();
    ASSERT_NE(units, nullptr);
    modals_.clear();
    const std::vector<std::uint8_t> tooShort(100, 0);
    folder_.write("GAME.SV1", tooShort);

    modals_.answers.push_back(dialogAnswer::cancelled());
    press(window_, idBrowse);
    EXPECT_EQ(modals_.dialogs.size(), 1u);
    EXPECT_TRUE(modals_.boxes.empty()) << modals_.boxes.front().text;
    const std::string summary = windowText(GetDlgItem(units, idSaveSummary));
    EXPECT_EQ(summary.rfind("GAME.SV1: Could not read this save file: ", 0), 0u) << summary;
    EXPECT_EQ(ListView_GetItemCount(GetDlgItem(units, idUnitsList)), 0);

    // The main window's button re-reads it too, quietly; its own box is its own.
    press(window_, idHealToTen);
    ASSERT_EQ(modals_.boxes.size(), 1u);
    EXPECT_EQ(modals_.boxes[0].text.rfind("Could not edit the saved game:", 0), 0u) << modals_.boxes[0].text;
}

// "Refuel & Rearm All Units" keeps its text and is drawn by the main window,
// without the mnemonic that would hide its ampersand; the other buttons draw
// their own labels.
TEST_F(unitsWindowTest, theAmpersandButtonIsDrawnWithoutAMnemonic) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 218, 27);
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (const auto& [id, drawnHere] : {std::pair{idRefuelRearm, true}, std::pair{idHealToTen, false}}) {
        HWND button = GetDlgItem(window_, id);
        NMCUSTOMDRAW draw{};
        draw.hdr = {button, static_cast<UINT_PTR>(id), static_cast<UINT>(NM_CUSTOMDRAW)};
        draw.dwDrawStage = CDDS_PREPAINT;
        draw.hdc = memory;
        draw.rc = {0, 0, 218, 27};
        const LRESULT result = SendMessageW(window_, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&draw));
        EXPECT_EQ(result, drawnHere ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT) << id;
    }
    EXPECT_EQ(windowText(GetDlgItem(window_, idRefuelRearm)), "Refuel & Rearm All Units");
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// Scenario 1 at turn 3, prestige 1200, in which each unit edit changes
// something the others would not: slot 1 at strength 12 with experience 150
// (heal-xp gives 11, heal-10 10), slot 2 destroyed, slot 3 at strength 6 with
// experience 250, fuel 1 and ammunition 2.
std::vector<std::uint8_t> distinctSave(const scenarioLimits& limits) {
    return testing::saveBuilder()
        .scenario(1)
        .turnsLeft(static_cast<std::uint8_t>(limits.turnLimit - 2))
        .prestige(1200)
        .unitAt(1, {.strength = 12, .experienceLow = 50, .experienceHundreds = 1})
        .unitAt(2, {.strength = 0})
        .unitAt(3, {.strength = 6, .fuel = 1, .ammunition = 2, .experienceLow = 50, .experienceHundreds = 2})
        .bytes();
}

// Every control of the units window once, each edit checked against pgsave's
// same edit on a copy: the five buttons on their own units, every entry of
// the field box, "full" for fuel and ammunition, Set Prestige and Set Turn
// after their boxes' first values are read, and Enter in each value box.
TEST_F(unitsWindowTest, everyControlDoesItsOwnEdit) {
    const auto original = distinctSave(limits_);
    folder_.write("GAME.SV1", original);
    copies_.write("GAME.SV1", original);
    const std::string copy = copies_.at("GAME.SV1");
    browseFor(folder_.at("GAME.SV1"));
    systemCommand(idUnitsItem);
    HWND units = unitsWindow();
    ASSERT_NE(units, nullptr);
    HWND list = GetDlgItem(units, idUnitsList);
    EXPECT_EQ(windowText(GetDlgItem(units, idPrestigeValue)), "1200");
    EXPECT_EQ(windowText(GetDlgItem(units, idTurnValue)), "3");
    EXPECT_EQ(windowText(GetDlgItem(units, idTurnLabel)), "&Turn (1 to " + std::to_string(limits_.turnLimit) + "):");

    // Ctrl+A in the list selects every unit.
    selectRows(list, {});
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE control = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    NMLVKEYDOWN ctrlA{{list, static_cast<UINT_PTR>(idUnitsList), static_cast<UINT>(LVN_KEYDOWN)}, 'A', 0};
    SendMessageW(units, WM_NOTIFY, idUnitsList, reinterpret_cast<LPARAM>(&ctrlA));
    keys[VK_CONTROL] = control;
    SetKeyboardState(keys);
    EXPECT_EQ(ListView_GetSelectedCount(list), 3u);

    struct step {
        const char* what;
        int control;  // pressed; IDOK: Enter in `box`
        std::initializer_list<int> rows;
        int choice;  // the field box's entry, -1 for none
        int box;     // typed into, 0 for none
        const char* value;
        std::vector<std::string> pgsave;  // "" stands for the copy
    };
    const std::vector<step> steps{
        {"Heal to XP Maximum", idUnitHealToExperience, {0}, -1, 0, "", {"heal-xp", "--units", "1", ""}},
        {"Heal to Strength 10", idUnitHealToTen, {2}, -1, 0, "", {"heal-10", "--units", "3", ""}},
        {"Give 500 XP", idUnitGiveExperience, {0}, -1, 0, "", {"give-xp", "--units", "1", ""}},
        {"Refuel & Rearm", idUnitRefuelRearm, {2}, -1, 0, "", {"refuel", "--units", "3", ""}},
        {"Revive", idUnitRevive, {1}, -1, 0, "", {"revive", "--units", "2", ""}},
        {"strength", idSetField, {2}, 0, idFieldValue, "9", {"set", "", "3.strength=9"}},
        {"experience", idSetField, {2}, 1, idFieldValue, "321", {"set", "", "3.experience=321"}},
        {"fuel", idSetField, {2}, 2, idFieldValue, "0", {"set", "", "3.fuel=0"}},
        {"ammo", idSetField, {2}, 3, idFieldValue, "1", {"set", "", "3.ammo=1"}},
        {"fuel full", idSetField, {2}, 2, idFieldValue, "full", {"set", "", "3.fuel=full"}},
        {"ammo full", idSetField, {2}, 3, idFieldValue, "Full", {"set", "", "3.ammo=full"}},
        {"Set Prestige", idSetPrestigeValue, {}, -1, idPrestigeValue, "2000", {"set", "", "prestige=2000"}},
        {"Set Turn", idSetTurnValue, {}, -1, idTurnValue, "2", {"set", "", "turn=2"}},
        {"Enter in the field box", IDOK, {0}, 0, idFieldValue, "7", {"set", "", "1.strength=7"}},
        {"Enter in the prestige box", IDOK, {}, -1, idPrestigeValue, "3000", {"set", "", "prestige=3000"}},
        {"Enter in the turn box", IDOK, {}, -1, idTurnValue, "1", {"set", "", "turn=1"}},
    };
    for (const step& edit : steps) {
        SCOPED_TRACE(edit.what);
        modals_.clear();
        if (edit.rows.size() != 0) {
            selectRows(list, edit.rows);
        }
        if (edit.choice >= 0) {
            SendMessageW(GetDlgItem(units, idFieldChoice), CB_SETCURSEL, edit.choice, 0);
        }
        if (edit.box != 0) {
            SetWindowTextW(GetDlgItem(units, edit.box), toUtf16<wchar_t>(edit.value).c_str());
        }
        modals_.boxAnswers = {IDYES, IDOK};
        if (edit.control == IDOK) {
            SetFocus(GetDlgItem(units, edit.box));
            ASSERT_EQ(GetFocus(), GetDlgItem(units, edit.box));
            MSG enter{GetDlgItem(units, edit.box), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
            EXPECT_TRUE(handleEditorKeys(enter));
        } else {
            press(units, edit.control);
        }
        ASSERT_EQ(modals_.boxes.size(), 2u) << (modals_.boxes.empty() ? "" : modals_.boxes[0].text);
        EXPECT_EQ(modals_.boxes[1].icon, boxIcon::information) << modals_.boxes[1].text;
        std::vector<std::string> args = edit.pgsave;
        std::replace(args.begin(), args.end(), std::string(), copy);
        pgsave(args);
        ASSERT_EQ(folder_.read("GAME.SV1"), copies_.read("GAME.SV1"));
    }
    EXPECT_EQ(windowText(GetDlgItem(units, idPrestigeValue)), "3000");
    EXPECT_EQ(windowText(GetDlgItem(units, idTurnValue)), "1");
}

// Browse to another save while the units window is open: the window shows
// that save, and its edits go there.
TEST_F(unitsWindowTest, browseToAnotherSaveMovesTheUnitsWindowWithIt) {
    folder_.write("GAME.SV1", builtinSave(limits_));
    const auto second = testing::saveBuilder()
                            .scenario(1)
                            .turnsLeft(static_cast<std::uint8_t>(limits_.turnLimit - 1))
                            .prestige(700)
                            .unitAt(1, {.strength = 4})
                            .bytes();
    folder_.write("GAME.SV2", second);
    browseFor(folder_.at("GAME.SV1"));
    systemCommand(idUnitsItem);
    HWND units = unitsWindow();
    ASSERT_NE(units, nullptr);

    browseFor(folder_.at("GAME.SV2"));
    ASSERT_EQ(unitsWindow(), units);
    EXPECT_EQ(windowText(units), "Units - GAME.SV2");
    HWND list = GetDlgItem(units, idUnitsList);
    ASSERT_EQ(ListView_GetItemCount(list), 1);
    EXPECT_EQ(cellText(list, 0, 3), "4");
    EXPECT_EQ(windowText(GetDlgItem(units, idPrestigeValue)), "700");
    EXPECT_EQ(windowText(GetDlgItem(units, idTurnValue)), "2");

    selectRows(list, {0});
    modals_.boxAnswers = {IDYES, IDOK};
    press(units, idUnitHealToTen);
    EXPECT_EQ(folder_.read("GAME.SV1"), builtinSave(limits_));
    EXPECT_EQ(folder_.read("GAME.SV2.bak"), second);
    EXPECT_EQ(cellText(list, 0, 3), "10");

    // Written by another program since: opening the window again reads it.
    folder_.write("GAME.SV2", second);
    systemCommand(idUnitsItem);
    EXPECT_EQ(unitsWindow(), units);
    EXPECT_EQ(cellText(list, 0, 3), "4");
}

// A restore from the main window's menu, with no units window open, shows
// the save as it is now in the main window's status line.
TEST_F(unitsWindowTest, aRestoreFromTheMenuUpdatesTheMainStatusLine) {
    folder_.write("GAME.SV1", builtinSave(limits_));
    browseFor(folder_.at("GAME.SV1"));
    const auto status = [this] { return windowText(testing::childWindows(window_).at(10)); };
    press(window_, idResetTurn);
    ASSERT_EQ(status().rfind("Saved: Scenario 1, turn 1/", 0), 0u) << status();

    modals_.clear();
    modals_.boxAnswers = {IDYES, IDOK};
    systemCommand(idRestoreItem);
    ASSERT_EQ(modals_.boxes.size(), 2u);
    EXPECT_EQ(modals_.boxes[1].text, "Restored from GAME.SV1.bak.");
    EXPECT_EQ(folder_.read("GAME.SV1"), builtinSave(limits_));
    EXPECT_EQ(status().rfind("Saved: Scenario 1, turn 3/", 0), 0u) << status();
    EXPECT_EQ(unitsWindow(), nullptr);
}

// Built-in scenario 1 with two tanks of the stand-in data (16 "Standin Tank
// 02" at 252, 31 "Standin Tank 07" at 228) and an infantry unit between them.
std::vector<std::uint8_t> equipmentSave(const scenarioLimits& limits) {
    return testing::saveBuilder()
        .scenario(1)
        .turnsLeft(static_cast<std::uint8_t>(limits.turnLimit - 2))
        .prestige(1200)
        .unitAt(1, {.typeID = 16, .strength = 9, .fuel = 40, .ammunition = 7})
        .unitAt(2, {.typeID = 13, .strength = 10})
        .unitAt(3, {.typeID = 31, .strength = 10, .fuel = 60})
        .bytes();
}

// The row of `list` whose first cell is `id`; -1 when none is.
int rowOfId(HWND list, std::int64_t id) {
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
        if (cellText(list, row, 0) == std::to_string(id)) {
            return row;
        }
    }
    return -1;
}

// Change Equipment on one tank: the dialog lists the tanks, sorts by price on
// a click of its header, names the price of the type chosen, and OK with the
// pay box ticked writes, after the preview's Yes, what pgsave set writes.
TEST_F(unitsWindowTest, changeEquipmentWritesWhatPgsaveSetWritesWithPay) {
    const auto original = equipmentSave(limits_);
    folder_.write("GAME.SV1", original);
    copies_.write("GAME.SV1", original);
    browseFor(folder_.at("GAME.SV1"));
    systemCommand(idUnitsItem);
    HWND units = unitsWindow();
    ASSERT_NE(units, nullptr);
    HWND list = GetDlgItem(units, idUnitsList);
    ASSERT_EQ(ListView_GetItemCount(list), 3);
    EXPECT_EQ(windowText(GetDlgItem(units, idChangeEquipment)), "Change Equip&ment...");

    std::vector<std::string> classes;
    std::vector<int> prices;
    std::string labelBefore;
    std::string labelChosen;
    bool ownerDisabled = false;
    modals_.actedClass = std::string(equipmentDialogClassName);
    modals_.act = [&](HWND dialog) {
        ownerDisabled = IsWindowEnabled(units) == FALSE;
        HWND choices = GetDlgItem(dialog, idEquipmentList);
        labelBefore = windowText(GetDlgItem(dialog, idPayPrestige));
        NMLISTVIEW click{};
        click.hdr = {choices, static_cast<UINT_PTR>(idEquipmentList), static_cast<UINT>(LVN_COLUMNCLICK)};
        click.iItem = -1;
        click.iSubItem = 6;  // Price
        SendMessageW(dialog, WM_NOTIFY, idEquipmentList, reinterpret_cast<LPARAM>(&click));
        for (int row = 0; row < ListView_GetItemCount(choices); ++row) {
            classes.push_back(cellText(choices, row, 2));
            prices.push_back(std::stoi(cellText(choices, row, 6)));
        }
        const int row = rowOfId(choices, 17);
        if (row < 0) {
            ADD_FAILURE() << "type 17 is not offered";
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        ListView_SetItemState(choices, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        labelChosen = windowText(GetDlgItem(dialog, idPayPrestige));
        SendMessageW(GetDlgItem(dialog, idPayPrestige), BM_CLICK, 0, 0);
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    };
    selectRows(list, {0});
    modals_.boxAnswers = {IDYES, IDOK};
    press(units, idChangeEquipment);

    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(labelBefore, "Pay the price in prestige (0)");
    // 17 "Standin Tank 03" at 708 for a tank at 252.
    EXPECT_EQ(labelChosen, "Pay the price in prestige (456)");
    ASSERT_GE(classes.size(), 3u);
    EXPECT_TRUE(std::all_of(classes.begin(), classes.end(), [](const std::string& c) { return c == "1 tank"; }));
    EXPECT_TRUE(std::is_sorted(prices.begin(), prices.end()));
    EXPECT_TRUE(IsWindowEnabled(units));
    ASSERT_EQ(modals_.boxes.size(), 2u);
    EXPECT_EQ(modals_.boxes[0].owner, units);
    EXPECT_NE(modals_.boxes[0].text.find("prestige 1200 -> 744"), std::string::npos) << modals_.boxes[0].text;
    EXPECT_EQ(modals_.boxes[1].icon, boxIcon::information) << modals_.boxes[1].text;
    pgsave({"set", copies_.at("GAME.SV1"), "1.equipment=17", "--pay"});
    EXPECT_EQ(folder_.read("GAME.SV1"), copies_.read("GAME.SV1"));
    EXPECT_NE(folder_.read("GAME.SV1"), original);
    EXPECT_EQ(cellText(list, 0, 2), "17");
}

// Units of two classes get the sentence and no dialog; a dialog left with
// Esc writes nothing.
TEST_F(unitsWindowTest, changeEquipmentRefusesMixedClassesAndCancelWritesNothing) {
    const auto original = equipmentSave(limits_);
    folder_.write("GAME.SV1", original);
    browseFor(folder_.at("GAME.SV1"));
    systemCommand(idUnitsItem);
    HWND units = unitsWindow();
    ASSERT_NE(units, nullptr);
    HWND list = GetDlgItem(units, idUnitsList);
    modals_.actedClass = std::string(equipmentDialogClassName);
    int dialogsSeen = 0;
    modals_.act = [&](HWND dialog) {
        ++dialogsSeen;
        // Esc, as the key reaches the list through the dialog's own loop.
        PostMessageW(GetDlgItem(dialog, idEquipmentList), WM_KEYDOWN, VK_ESCAPE, 0);
    };

    modals_.clear();
    selectRows(list, {0, 1, 2});
    press(units, idChangeEquipment);
    ASSERT_EQ(modals_.boxes.size(), 1u);
    EXPECT_EQ(modals_.boxes[0].text,
              "The selected units are of different classes (tank and infantry). Equipment changes within a class: "
              "select units of one class.");
    EXPECT_EQ(modals_.boxes[0].owner, units);
    EXPECT_EQ(dialogsSeen, 0);

    modals_.clear();
    selectRows(list, {0, 2});
    press(units, idChangeEquipment);
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_TRUE(modals_.boxes.empty()) << modals_.boxes[0].text;
    EXPECT_TRUE(IsWindowEnabled(units));
    EXPECT_EQ(folder_.read("GAME.SV1"), original);
    EXPECT_FALSE(folder_.exists("GAME.SV1.bak"));
}

}  // namespace
}  // namespace vorlitane
