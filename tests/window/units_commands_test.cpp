/*
 * Checks the editing logic behind the units window without opening one, on saves built in memory.
 * The editor is driven through open, follow, reload, run and restoreOriginal, while a fake screen
 * records boxes, status texts and lists and gives prepared answers to the questions. For edits
 * that are written, pgsave makes the same edit on a second copy, and its dry run lines and final
 * bytes are the expected result. The number and order of recorded events are part of what is
 * tested, so loops that count events clear them after each case, and answers are set before the
 * command that asks.
 */
#include "window/units_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_pgsave.h"
#include "edit/save_replacement.h"
#include "report/reports.h"
#include "savegame/save_layout.h"
#include "support/fake_file_system.h"
#include "support/save_builder.h"
#include "units_editor_fixture.h"
#include "window/unit_selection.h"

namespace vorlitane {
namespace {

using testing::saveBuilder;
using testing::unitFields;

using testing::fakeUnitsScreen;
using testing::namedGameFiles;
using testing::sampleSave;
using testing::unitsEditorTest;

TEST_F(unitsEditorTest, listsOneRowPerCurrentUnitAsPgsaveInfoDoes) {
    // Cells are compared as the texts the list shows, in column order, and the first cell doubles
    // as the expected slot number.
    struct rowCase {
        const char* name;
        std::vector<std::uint8_t> save;
        std::vector<std::array<std::string, unitColumnCount>> rows;
    };
    // The sample's four rows are used by the tests below: slots 1, 3 and 81 are active, slot 2 is
    // destroyed, and only slot 3 has a transport. Changing them in the sample shifts the expected
    // counts and refusals there too.
    const rowCase cases[] = {
        {"active, destroyed, transported, a core slot beyond the scenario's",
         sampleSave(),
         {{"1", "Pz IIIJ", "3", "12", "150", "4", "1", "-", "active", "1 tank"},
          {"2", "Sd.Kfz.??", "4", "0", "0", "0", "0", "-", "destroyed", "2 recon"},
          {"3", "Tiger", "7", "7", "520", "0", "0", "9 Opel Blitz", "active", "1 tank"},
          {"81", "Bf109e", "11", "10", "0", "2", "0", "-", "active", "8 fighter"}}},
        // Experience counts its hundreds byte, whatever the low byte holds.
        {"experience 4 hundreds + 100",
         saveBuilder().scenario(1).unitAt(5, {.typeID = 3, .experienceLow = 100, .experienceHundreds = 4}).bytes(),
         {{"5", "Pz IIIJ", "3", "10", "500", "0", "0", "-", "active", "1 tank"}}},
        // The slots past the scenario's own are not the player's units.
        {"an occupied slot past the scenario's",
         saveBuilder().scenario(1).unitAt(1).unitAt(16).unitAt(80).bytes(),
         {{"1", "Infantry", "1", "10", "0", "0", "0", "-", "active", "0 infantry"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files_.putFile(savePath, c.save);
        // A failed open would leave no rows to compare, so the test stops here and prints what the
        // screen was told.
        ASSERT_TRUE(units_.open(savePath)) << ::testing::PrintToString(screen_.events);
        // The sizes must match before the loop below indexes both lists with the same i.
        ASSERT_EQ(units_.shown().rows.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(units_.shown().rows[i].cells, c.rows[i]) << i;
            // The slot is kept as a number beside its text, because commands take slot numbers and
            // not cells.
            EXPECT_EQ(units_.shown().rows[i].slot, std::stoll(c.rows[i][0]));
        }
        // The screen must have been handed the same rows and bytes that the editor keeps, since a
        // later command is checked against the bytes that were shown.
        ASSERT_FALSE(screen_.shown.empty());
        EXPECT_EQ(screen_.shown.back().rows, units_.shown().rows);
        EXPECT_EQ(screen_.shown.back().bytes, c.save);
    }
    // The last case is a scenario 1 save, so this also shows that the summary follows the latest
    // open and does not keep the sample's scenario 5.
    EXPECT_EQ(units_.shown().summary.scenario, 1);
}

TEST_F(unitsEditorTest, theSaveWideValuesComeWithTheRows) {
    openSample();
    EXPECT_EQ(units_.shown().prestige, 1000);
    EXPECT_EQ(units_.shown().summary.currentTurn, 4);
    EXPECT_EQ(units_.shown().summary.turnLimit, 12);
}

TEST_F(unitsEditorTest, withoutASelectionOrAReadableSaveNothingOpens) {
    EXPECT_FALSE(units_.open(""));
    // One byte below the smallest size is the nearest length that must be refused.
    files_.putFile(savePath, saveBuilder(testing::smallestSaveSize - 1).bytes());
    EXPECT_FALSE(units_.open(savePath));
    EXPECT_EQ(screen_.events,
              (std::vector<std::string>{"error: Select a saved game first using Browse.",
                                        "error: Could not read this save file:\nsave file is too short"}));
    EXPECT_TRUE(screen_.shown.empty());
    // With nothing opened, a command and a restore must each answer with a box: two events from
    // the opens above and two from here make the four counted below.
    units_.run(unitsCommand::unitAction(actionHealToTen), std::vector<std::int64_t>{1});
    units_.restoreOriginal("");
    EXPECT_EQ(screen_.events.back(), "error: Select a saved game first using Browse.");
    EXPECT_EQ(screen_.events.size(), 4u);
}

// Every command against pgsave on a copy of the same save: the preview lists
// the lines of its dry run, and Yes writes the bytes that its real run writes.
TEST_F(unitsEditorTest, eachCommandPreviewsThePgsaveDryRunAndWritesWhatPgsaveWrites) {
    // Pairs one window command with the pgsave call that must have the same effect. The report is
    // the text of the closing box, without its line about the backup.
    struct commandCase {
        const char* name;
        unitsCommand command;
        std::vector<std::int64_t> slots;
        std::vector<std::string> pgsaveArgs;  // before the save's path; `set` takes it first
        const char* report;
    };
    // Counts in the reports are of changed units, not selected ones: heal-10 gets slots 1, 3 and
    // 81, but 81 already has strength 10, so it says 2. The strength text " 14 " has blanks around
    // it on purpose and must act as 14. Turn 12 is the sample's turn limit, the highest turn
    // accepted.
    const commandCase cases[] = {
        {"heal-xp",
         unitsCommand::unitAction(actionHealToExperience),
         {1, 3},
         {"heal-xp", "--units", "1,3"},
         "Units restored to experience-based strength (2 units)."},
        {"heal-10",
         unitsCommand::unitAction(actionHealToTen),
         {1, 3, 81},
         {"heal-10", "--units", "1,3,81"},
         "Units restored to strength 10 (2 units)."},
        {"give-xp",
         unitsCommand::unitAction(actionGiveExperience),
         {1, 81},
         {"give-xp", "--units", "1,81"},
         "Unit experience set to 500 (2 units)."},
        {"refuel",
         unitsCommand::unitAction(actionRefuelRearm),
         {1, 3},
         {"refuel", "--units", "1,3"},
         "Units refuelled and rearmed (2 units)."},
        {"revive",
         unitsCommand::unitAction(actionReviveDestroyed),
         {2},
         {"revive", "--units", "2"},
         "Current-scenario destroyed units revived (1 units)."},
        {"strength",
         unitsCommand::unitField(assignedField::strength, " 14 "),
         {1, 81},
         {"set", "", "1.strength=14", "81.strength=14"},
         "Fields set (2)."},
        {"experience",
         unitsCommand::unitField(assignedField::experience, "250"),
         {3},
         {"set", "", "3.experience=250"},
         "Fields set (1)."},
        {"fuel full",
         unitsCommand::unitField(assignedField::fuel, "Full"),
         {1, 81},
         {"set", "", "1.fuel=full", "81.fuel=full"},
         "Fields set (2)."},
        {"ammo",
         unitsCommand::unitField(assignedField::ammo, "2"),
         {1, 3},
         {"set", "", "1.ammo=2", "3.ammo=2"},
         "Fields set (2)."},
        {"prestige",
         unitsCommand::saveField(assignedField::prestige, "2000"),
         {},
         {"set", "", "prestige=2000"},
         "Fields set (1)."},
        {"turn, selection ignored",
         unitsCommand::saveField(assignedField::turn, "12"),
         {2},
         {"set", "", "turn=12"},
         "Fields set (1)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A backup left by the previous case holds the same sample bytes, so the backup check
        // further down would pass even if this case made none. The result is dropped because the
        // first case may have no backup to remove.
        static_cast<void>(files_.remove(std::string(savePath) + ".bak"));
        openSample();
        files_.putFile(copyPath, sampleSave());
        static_cast<void>(files_.remove(std::string(copyPath) + ".bak"));
        auto args = c.pgsaveArgs;
        // The path's place differs: `set` has an empty second argument to be filled, giving set,
        // path, 1.strength=14, while the other commands take the path last, giving refuel,
        // --units, 1,3, path.
        if (args.front() == "set") {
            args[1] = copyPath;
        } else {
            args.push_back(copyPath);
        }
        // The dry run has to come before the real run below, because once the copy is edited there
        // would be no changes left to list.
        auto dryRun = args;
        dryRun.insert(dryRun.begin(), "--dry-run");
        // The copy has another path than the save, so the lines are brought to the bare file name
        // that the window's preview uses.
        std::vector<std::string> lines = byName(pgsave(dryRun), copyPath);
        // At least one change line and the closing line are needed, or the pop_back would leave
        // nothing to compare.
        ASSERT_GE(lines.size(), 2u);
        lines.pop_back();  // "Dry run: N changes listed, nothing written."

        screen_.answers = {true};
        units_.run(c.command, c.slots);
        // One accepted edit gives exactly three events in this order: the question, the status
        // text and the closing box.
        ASSERT_EQ(screen_.events.size(), 3u) << ::testing::PrintToString(screen_.events);
        EXPECT_EQ(screen_.events[0], "ask: " + previewText("GAME.SV1", lines));
        EXPECT_EQ(screen_.events[1], "status: Saved: " + summaryText(units_.shown().summary));
        EXPECT_EQ(screen_.events[2], std::string("info: ") + c.report + "\n\nOriginal backup: GAME.SV1.bak");

        // Only now is the copy really edited, with the arguments that were previewed, so that both
        // files can be compared byte for byte.
        pgsave(args);
        EXPECT_EQ(read(savePath), read(copyPath));
        // Equal files alone would also result if both sides did nothing, so the save must differ
        // from the sample as well.
        EXPECT_NE(read(savePath), sampleSave());
        EXPECT_EQ(read(std::string(savePath) + ".bak"), sampleSave());
        // The list shows the save as written.
        EXPECT_EQ(units_.shown().bytes, read(savePath));
        screen_.events.clear();
    }
}

// The fixture's scenario 1 does not list slots 16 and 80, so this test brings its own game files,
// in which all 172 slots belong to the scenario.
TEST(unitsPreviewTest, aLongPreviewShowsItsFirstLinesAndCountsTheRest) {
    // Every slot a current unit: 80 core and 92 auxiliary ones.
    const memoryFileSet gameFiles = testing::makeGameFiles({.primarySlots = 80, .secondarySlots = 92});
    gameData data(gameFiles);
    // Equipment has to be loaded before the save is opened and its units listed.
    ASSERT_TRUE(data.loadEquipment().ok());
    testing::fakeFileSystem files;
    fakeUnitsScreen screen;
    unitsEditor units(screen, files, data);
    saveBuilder full = saveBuilder().scenario(1);
    std::vector<std::int64_t> slots;
    for (std::int64_t slot = 1; slot <= 172; ++slot) {
        // Strength 3 is below 10 in every slot, so healing to 10 changes each unit and the preview
        // has 172 lines to cut.
        full.unitAt(slot, {.strength = 3});
        slots.push_back(slot);
    }
    files.putFile("/GAME.SV1", full.bytes());
    ASSERT_TRUE(units.open("/GAME.SV1"));
    EXPECT_EQ(units.shown().rows.size(), 172u);
    // Answering No leaves the question as the only event, and that is the text under test.
    screen.answers = {false};
    units.run(unitsCommand::unitAction(actionHealToTen), slots);
    ASSERT_EQ(screen.events.size(), 1u);
    const std::string& box = screen.events[0];
    EXPECT_NE(box.find("GAME.SV1: slot 30 ("), std::string::npos);
    EXPECT_EQ(box.find("GAME.SV1: slot 31 ("), std::string::npos);
    EXPECT_NE(box.find("\n... and 142 more.\n\nWrite them?"), std::string::npos) << box;
}

TEST_F(unitsEditorTest, previewTextListsAtMostItsLimit) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 33; ++i) {
        // The name holds a raw escape character. In the literal the hex escape ends at the
        // bracket, which is no hex digit.
        lines.push_back("GAME.SV1: slot " + std::to_string(i) + " (x\x1b) strength 3 -> 10");
    }
    const std::string text = previewText("GAME.SV1", lines);
    // A search with rfind from position 0 can match only at the very start, so the result 0 means
    // "begins with". The escape character must come out as the four visible characters \x1b, not
    // as the raw byte.
    EXPECT_EQ(text.rfind("These changes will be written to GAME.SV1:\n\nGAME.SV1: slot 1 (x\\x1b) strength", 0), 0u);
    EXPECT_NE(text.find("slot 30 ("), std::string::npos);
    EXPECT_EQ(text.find("slot 31 ("), std::string::npos);
    EXPECT_NE(text.find("\n... and 3 more.\n\nWrite them?"), std::string::npos);
    // A list within the limit gets no "... and N more." line, just a blank line before the
    // question.
    EXPECT_EQ(previewText("G", std::vector<std::string>{"G: prestige 1 -> 2"}),
              "These changes will be written to G:\n\nG: prestige 1 -> 2\n\nWrite them?");
}

TEST_F(unitsEditorTest, refusalsNameSlotFieldAndRangeAndWriteNothing) {
    struct refusalCase {
        unitsCommand command;
        std::vector<std::int64_t> slots;
        const char* says;
    };
    // Two kinds of refusal are told apart. Text that is not accepted as a value for the field,
    // such as "full" for strength, "-1" or the ten digits given for the turn, is quoted as no
    // value; a number that is read but out of range, such as strength 16, is named with its slot
    // and limits. In the cases with several slots the others are valid, so one bad slot must stop
    // the whole command.
    const refusalCase cases[] = {
        {unitsCommand::unitField(assignedField::strength, "16"), {1}, "slot 1, strength 16: strength must be 1 to 15"},
        {unitsCommand::unitField(assignedField::strength, "0"), {3}, "slot 3, strength 0: strength must be 1 to 15"},
        {unitsCommand::unitField(assignedField::strength, "5"), {1, 4}, "slot 4, strength 5: "},
        {unitsCommand::unitField(assignedField::experience, "501"),
         {3},
         "slot 3, experience 501: experience must be 0 to 500"},
        // Type 3's full fuel is 21, type 7's full ammunition 8.
        {unitsCommand::unitField(assignedField::fuel, "22"), {1}, "slot 1, fuel 22: fuel must be 0 to 21"},
        {unitsCommand::unitField(assignedField::ammo, "9"), {3}, "slot 3, ammo 9: ammo must be 0 to 8"},
        {unitsCommand::unitField(assignedField::strength, "full"), {1}, "'full' is no value for strength: 1 to 15"},
        {unitsCommand::unitField(assignedField::experience, "-1"), {1}, "'-1' is no value for experience: 0 to 500"},
        {unitsCommand::unitField(assignedField::ammo, ""), {1}, "type a value for ammo: 0 to full"},
        {unitsCommand::saveField(assignedField::prestige, "50001"), {}, "prestige 50001: prestige must be 0 to 50000"},
        {unitsCommand::saveField(assignedField::turn, "13"), {}, "turn 13: turn must be 1 to 12"},
        {unitsCommand::saveField(assignedField::turn, "1234567890"), {}, "is no value for turn: 1 to 12"},
        // A slot that no row lists is refused by name, whatever else is selected.
        {unitsCommand::unitAction(actionReviveDestroyed), {2, 5}, "slot 5: "},
        {unitsCommand::unitAction(actionHealToTen), {3, 2, 4}, "slot 4: "},
        {unitsCommand::unitAction(actionGiveExperience), {1, 4}, "slot 4: "},
    };
    // Opening once is enough, because no case may change the save; the checks in the loop make
    // sure of that.
    openSample();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        units_.run(c.command, c.slots);
        // A single event also proves that no question was asked before the refusal.
        ASSERT_EQ(screen_.events.size(), 1u) << ::testing::PrintToString(screen_.events);
        EXPECT_EQ(screen_.events[0].rfind("error: Could not edit the saved game:\n", 0), 0u) << screen_.events[0];
        EXPECT_NE(screen_.events[0].find(c.says), std::string::npos) << screen_.events[0];
        EXPECT_EQ(read(savePath), sampleSave());
        EXPECT_FALSE(files_.exists(std::string(savePath) + ".bak"));
        screen_.events.clear();
    }
}

// A selection of every unit, as Ctrl+A makes it: each command acts on the
// units it applies to, as pgsave does when given only those, and names the
// others in its preview.
TEST_F(unitsEditorTest, aMixedSelectionActsOnTheUnitsEachCommandAppliesTo) {
    // The window gets the whole selection, while pgsave gets only the units that the command can
    // act on.
    struct mixedCase {
        const char* name;
        unitsCommand command;
        std::vector<std::string> pgsaveArgs;  // the same edit of the units it applies to
        const char* leftAlone;
    };
    // The heal-10 arguments leave out slot 81 though it is active: it is already at strength 10,
    // so it adds no line and no changed byte. It is not counted as left alone either, since that
    // sentence is only about units in the other state.
    const mixedCase cases[] = {
        {"heal-10",
         unitsCommand::unitAction(actionHealToTen),
         {"heal-10", "--units", "1,3"},
         "1 destroyed unit of the selection is left as it is."},
        {"give-xp",
         unitsCommand::unitAction(actionGiveExperience),
         {"give-xp", "--units", "1,3,81"},
         "1 destroyed unit of the selection is left as it is."},
        {"revive",
         unitsCommand::unitAction(actionReviveDestroyed),
         {"revive", "--units", "2"},
         "3 active units of the selection are left as they are."},
        {"strength",
         unitsCommand::unitField(assignedField::strength, "14"),
         {"set", "", "1.strength=14", "3.strength=14", "81.strength=14"},
         "1 destroyed unit of the selection is left as it is."},
    };
    // These are all four rows of the sample, three active and one destroyed.
    const std::vector<std::int64_t> everyUnit{1, 2, 3, 81};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        static_cast<void>(files_.remove(std::string(savePath) + ".bak"));
        openSample();
        files_.putFile(copyPath, sampleSave());
        static_cast<void>(files_.remove(std::string(copyPath) + ".bak"));
        auto args = c.pgsaveArgs;
        if (args.front() == "set") {
            args[1] = copyPath;
        } else {
            args.push_back(copyPath);
        }
        auto dryRun = args;
        dryRun.insert(dryRun.begin(), "--dry-run");
        std::vector<std::string> lines = byName(pgsave(dryRun), copyPath);
        ASSERT_GE(lines.size(), 2u);
        lines.pop_back();

        screen_.answers = {true};
        units_.run(c.command, everyUnit);
        ASSERT_EQ(screen_.events.size(), 3u) << ::testing::PrintToString(screen_.events);
        // The expected text is built with previewText itself, so the next check pins down,
        // independently of it, that the sentence stands between the change lines and the question.
        EXPECT_EQ(screen_.events[0], "ask: " + previewText("GAME.SV1", lines, c.leftAlone));
        EXPECT_NE(screen_.events[0].find("\n\n" + std::string(c.leftAlone) + "\n\nWrite them?"), std::string::npos);
        pgsave(args);
        EXPECT_EQ(read(savePath), read(copyPath));
        EXPECT_NE(read(savePath), sampleSave());
        screen_.events.clear();
    }
}

TEST_F(unitsEditorTest, aSelectionNoneOfWhichACommandTakesIsToldSoAndNothingIsWritten) {
    struct noneCase {
        unitsCommand command;
        std::vector<std::int64_t> slots;
        const char* says;
    };
    // Each selection is wholly in the state that the command does not take: slot 2 is the
    // destroyed unit, and 1, 3 and 81 are the active ones.
    const noneCase cases[] = {
        {unitsCommand::unitAction(actionHealToExperience), {2}, "All the selected units are destroyed"},
        {unitsCommand::unitAction(actionRefuelRearm), {2}, "All the selected units are destroyed"},
        {unitsCommand::unitField(assignedField::ammo, "full"), {2}, "All the selected units are destroyed"},
        {unitsCommand::unitAction(actionReviveDestroyed), {1, 3, 81}, "None of the selected units is destroyed"},
    };
    openSample();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        units_.run(c.command, c.slots);
        // The only event is an information box: there is no question, because there is nothing to
        // preview, and no error, because the slots are listed units.
        ASSERT_EQ(screen_.events.size(), 1u) << ::testing::PrintToString(screen_.events);
        EXPECT_EQ(screen_.events[0].rfind(std::string("info: ") + c.says, 0), 0u) << screen_.events[0];
        EXPECT_NE(screen_.events[0].find("Nothing was written."), std::string::npos);
        EXPECT_EQ(read(savePath), sampleSave());
        EXPECT_FALSE(files_.exists(std::string(savePath) + ".bak"));
        screen_.events.clear();
    }
}

TEST(unitSelectionTest, theLeftAloneSentenceCountsTheUnitsOfTheOtherState) {
    // Only the slot and the destroyed flag are set, as they are all that these cases depend on.
    const auto row = [](std::int64_t slot, bool destroyed) {
        unitRow made;
        made.slot = slot;
        made.destroyed = destroyed;
        return made;
    };
    const std::vector<unitRow> rows{row(1, false), row(2, true), row(3, true), row(4, false)};
    struct splitCase {
        std::vector<std::int64_t> selected;
        unitsTaken taken;
        std::vector<std::int64_t> applies;
        const char* says;
    };
    // Selecting 1 to 4 for a command on active units gives 1 and 4 to the edit and counts 2 and 3
    // as left alone. With unitsTaken::none the selection plays no part, so both the list and the
    // sentence are empty.
    const splitCase cases[] = {
        {{1, 2, 3, 4}, unitsTaken::active, {1, 4}, "2 destroyed units of the selection are left as they are."},
        {{1, 2, 3, 4}, unitsTaken::destroyed, {2, 3}, "2 active units of the selection are left as they are."},
        {{2, 4}, unitsTaken::destroyed, {2}, "1 active unit of the selection is left as it is."},
        {{1, 4}, unitsTaken::active, {1, 4}, ""},
        // Not listed: kept for the edit to refuse by name.
        {{9, 3}, unitsTaken::active, {9}, "1 destroyed unit of the selection is left as it is."},
        {{1, 2}, unitsTaken::none, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const selectionParts parts = splitSelection(rows, c.selected, c.taken);
        EXPECT_EQ(parts.applies, c.applies);
        EXPECT_EQ(leftAloneText(parts), c.says);
    }
    // Reviving is the one command here that takes destroyed units; healing and unit fields take
    // active ones, and save-wide fields take none.
    EXPECT_EQ(unitsTakenBy(unitsCommand::unitAction(actionReviveDestroyed)), unitsTaken::destroyed);
    EXPECT_EQ(unitsTakenBy(unitsCommand::unitAction(actionHealToExperience)), unitsTaken::active);
    EXPECT_EQ(unitsTakenBy(unitsCommand::unitField(assignedField::fuel, "1")), unitsTaken::active);
    EXPECT_EQ(unitsTakenBy(unitsCommand::saveField(assignedField::turn, "1")), unitsTaken::none);
}

// Reads the player did not ask the window for (the main window's Browse,
// cancelled or not, and its buttons) show a failure in the window, never in
// a box; what was listed is gone and no command acts on it.
TEST_F(unitsEditorTest, aFollowedReadThatFailsIsShownInTheWindowWithoutABox) {
    openSample();
    // Remembered to show that a failed read hands no new list to the screen, although the editor's
    // own rows are emptied.
    const std::size_t shownBefore = screen_.shown.size();
    files_.overwrite(savePath, saveBuilder(testing::smallestSaveSize - 1).bytes());
    units_.follow(savePath);
    const std::string unreadable =
        std::string("unreadable ") + savePath + ": Could not read this save file:\nsave file is too short";
    EXPECT_EQ(screen_.events, std::vector<std::string>{unreadable});
    EXPECT_EQ(screen_.shown.size(), shownBefore);
    EXPECT_TRUE(units_.shown().rows.empty());

    // A reload of the file that is still too short reports the same failure again and does not
    // pass over it silently.
    units_.reload();
    EXPECT_EQ(screen_.events, (std::vector<std::string>{unreadable, unreadable}));
    screen_.events.clear();
    // Commands are asked for by the player, so here the failure does come as an error box, once
    // for the unit command and once for the save-wide one.
    units_.run(unitsCommand::unitAction(actionHealToTen), std::vector<std::int64_t>{1});
    units_.run(unitsCommand::saveField(assignedField::prestige, "5"), {});
    EXPECT_EQ(screen_.events,
              std::vector<std::string>(2, "error: Could not read this save file:\nsave file is too short"));
    screen_.events.clear();

    // Readable again: the Reload shows it, silently.
    files_.overwrite(savePath, sampleSave());
    units_.reload();
    EXPECT_TRUE(screen_.events.empty()) << ::testing::PrintToString(screen_.events);
    EXPECT_EQ(units_.shown().bytes, sampleSave());
    // A question being asked proves that commands work again after the good reload; No keeps the
    // save as it is.
    screen_.answers = {false};
    units_.run(unitsCommand::unitAction(actionHealToTen), std::vector<std::int64_t>{1});
    ASSERT_EQ(screen_.events.size(), 1u);
    EXPECT_EQ(screen_.events[0].rfind("ask: ", 0), 0u);
}

TEST_F(unitsEditorTest, aUnitCommandNeedsASelectedUnitAndNoWritesAreAskedTwice) {
    openSample();
    // An empty selection is answered before any question, for an action and for a field value
    // alike.
    units_.run(unitsCommand::unitAction(actionHealToTen), {});
    units_.run(unitsCommand::unitField(assignedField::fuel, "full"), {});
    EXPECT_EQ(screen_.events, (std::vector<std::string>{"info: Select one or more units in the list first.",
                                                        "info: Select one or more units in the list first."}));
    screen_.events.clear();

    // Already in place: no question, the buttons' texts.
    units_.run(unitsCommand::unitField(assignedField::strength, "12"), std::vector<std::int64_t>{1});
    EXPECT_EQ(screen_.events, (std::vector<std::string>{"status: No changes needed; the save is already set.",
                                                        "info: No changes needed."}));
    EXPECT_FALSE(files_.exists(std::string(savePath) + ".bak"));
}

TEST_F(unitsEditorTest, noToThePreviewWritesNothing) {
    openSample();
    screen_.answers = {false};
    units_.run(unitsCommand::unitAction(actionHealToTen), std::vector<std::int64_t>{1, 3});
    ASSERT_EQ(screen_.events.size(), 1u);
    EXPECT_EQ(screen_.events[0].rfind("ask: ", 0), 0u);
    EXPECT_EQ(read(savePath), sampleSave());
    EXPECT_FALSE(files_.exists(std::string(savePath) + ".bak"));
}

// What the window shows is what a command acts on: a save rewritten since by
// another program is reported and shown afresh, never written over.
TEST_F(unitsEditorTest, aSaveRewrittenSinceItWasShownIsNotWrittenOver) {
    // This save has one unit where the sample lists four, so the row count shows which of the two
    // the screen got last.
    const auto rewritten = saveBuilder().scenario(5).turnsLeft(2).unitAt(1, {.strength = 4}).bytes();
    const std::string refused = "error: Could not edit the saved game:\n" + std::string(changedSinceShownText);

    openSample();
    files_.overwrite(savePath, rewritten);
    // No answer is prepared: the changed file must be noticed before the preview, which leaves the
    // refusal as the only event.
    units_.run(unitsCommand::unitAction(actionHealToTen), std::vector<std::int64_t>{1});
    EXPECT_EQ(screen_.events, std::vector<std::string>{refused});
    EXPECT_EQ(read(savePath), rewritten);
    EXPECT_EQ(units_.shown().bytes, rewritten);
    EXPECT_EQ(screen_.shown.back().rows.size(), 1u);
    screen_.events.clear();

    // Rewritten while the preview is open.
    openSample();
    screen_.answers = {true};
    // The file changes between the preview and the Yes, so the check made before asking is not
    // enough; the bytes must be compared again before writing.
    screen_.whileAsked = [&] { files_.overwrite(savePath, rewritten); };
    units_.run(unitsCommand::saveField(assignedField::prestige, "2000"), {});
    ASSERT_EQ(screen_.events.size(), 2u);
    EXPECT_EQ(screen_.events[1], refused);
    EXPECT_EQ(read(savePath), rewritten);
    EXPECT_FALSE(files_.exists(std::string(savePath) + ".bak"));
    EXPECT_EQ(units_.shown().bytes, rewritten);
}

TEST_F(unitsEditorTest, restoreListsThePgsaveDiffAndGivesBackTheOriginalBytes) {
    openSample();
    // One Yes for each of the two edits below.
    screen_.answers = {true, true};
    units_.run(unitsCommand::unitAction(actionHealToTen), std::vector<std::int64_t>{1, 3});
    units_.run(unitsCommand::saveField(assignedField::prestige, "2000"), {});
    // The second edit must not replace the backup made by the first, or the restore below would
    // bring back the healed units and not the original.
    ASSERT_NE(read(savePath), sampleSave());
    const std::vector<std::string> diff = byName(pgsave({"diff", savePath}), savePath);
    // Three lines are expected: strength of slots 1 and 3, and prestige from 1000 to 2000.
    ASSERT_EQ(diff.size(), 3u);
    screen_.events.clear();

    // No comes first, to show that the question alone changes nothing and that the same restore
    // can be asked for again.
    screen_.answers = {false};
    units_.restoreOriginal(savePath);
    ASSERT_EQ(screen_.events.size(), 1u);
    EXPECT_EQ(screen_.events[0], "ask: GAME.SV1 differs from its original, GAME.SV1.bak:\n\n" + diff[0] + "\n" +
                                     diff[1] + "\n" + diff[2] + "\n\nPut the original back?");
    EXPECT_NE(read(savePath), sampleSave());
    screen_.events.clear();

    screen_.answers = {true};
    units_.restoreOriginal(savePath);
    EXPECT_EQ(read(savePath), sampleSave());
    // Restoring copies from the backup and keeps it, which is why the last call below can still
    // compare the two files and find them equal.
    EXPECT_EQ(read(std::string(savePath) + ".bak"), sampleSave());
    EXPECT_EQ(units_.shown().bytes, sampleSave());
    ASSERT_EQ(screen_.events.size(), 3u);
    EXPECT_EQ(screen_.events[1], "status: Saved: Scenario 5, turn 4/12, 3 active, 1 destroyed.");
    EXPECT_EQ(screen_.events[2], "info: Restored from GAME.SV1.bak.");
    screen_.events.clear();

    units_.restoreOriginal(savePath);
    EXPECT_EQ(screen_.events, std::vector<std::string>{
                                  "info: GAME.SV1 is already the same as GAME.SV1.bak; there is nothing to put back."});
}

TEST_F(unitsEditorTest, restoreWarnsWhenTheGameSavedOverTheSaveSince) {
    struct warningCase {
        const char* name;
        std::vector<std::uint8_t> save;
        bool warns;
    };
    auto prestigeOnly = sampleSave();
    auto laterTurn = sampleSave();
    auto otherByte = sampleSave();
    // The offsets are worked out from the size of the save, so they are asked for and not written
    // as fixed numbers.
    const std::size_t prestige = layout::prestigeOffset(prestigeOnly.size());
    // Flipping bits guarantees a byte different from the sample's, whatever it held. Without a
    // difference there would be no question to look at.
    prestigeOnly[prestige] ^= 1;
    laterTurn[layout::turnsLeftOffset(laterTurn.size())] = 5;
    otherByte[100] ^= 0xFF;
    // A difference in the fields that the editor itself can set may be its own work and gives no
    // warning. A difference elsewhere cannot come from its edits, so it points to the game having
    // saved since.
    const warningCase cases[] = {
        {"an edited field", prestigeOnly, false},
        {"another turn, which the editor sets too", laterTurn, false},
        {"a byte outside the fields", otherByte, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are put in place directly, as no edit of the editor could produce the changed
        // byte of the third case.
        files_.putFile(std::string(savePath) + ".bak", sampleSave());
        files_.putFile(savePath, c.save);
        screen_.answers = {false};
        units_.restoreOriginal(savePath);
        ASSERT_EQ(screen_.events.size(), 1u);
        // The phrase must be there exactly when the case warns, so a needless warning fails the
        // test just as a missing one does.
        EXPECT_EQ(screen_.events[0].find("the game has saved over it") != std::string::npos, c.warns)
            << screen_.events[0];
        EXPECT_EQ(read(savePath), c.save);
        screen_.events.clear();
    }
}

TEST_F(unitsEditorTest, restoreWithoutABackupSaysSoAndWritesNothing) {
    openSample();
    units_.restoreOriginal(savePath);
    ASSERT_EQ(screen_.events.size(), 1u);
    EXPECT_EQ(screen_.events[0],
              "info: There is no backup of GAME.SV1 to put back: the editor keeps the original as GAME.SV1.bak from "
              "the first edit that changes the save, and this save has none.");
    EXPECT_EQ(read(savePath), sampleSave());
    EXPECT_FALSE(files_.exists(std::string(savePath) + ".bak"));
}

TEST_F(unitsEditorTest, restoreKeepsASaveRewrittenWhileItsQuestionIsOpen) {
    openSample();
    // The backup has to differ from the save, or there would be no question during which the save
    // could be rewritten.
    files_.putFile(std::string(savePath) + ".bak", saveBuilder().scenario(5).unitAt(1).bytes());
    const auto rewritten = saveBuilder().scenario(5).turnsLeft(2).unitAt(1, {.strength = 4}).bytes();
    screen_.answers = {true};
    screen_.whileAsked = [&] { files_.overwrite(savePath, rewritten); };
    units_.restoreOriginal(savePath);
    ASSERT_EQ(screen_.events.size(), 2u);
    // Even after a Yes the newer save wins: it stays on disk, and the list is refreshed to show
    // it.
    EXPECT_EQ(screen_.events[1], "error: Could not restore the original:\n" + std::string(changedSinceShownText));
    EXPECT_EQ(read(savePath), rewritten);
    EXPECT_EQ(units_.shown().bytes, rewritten);
}

// The equipment command previews pgsave's lines and writes pgsave's bytes:
// two tanks made Pz IVDs, paid for, the Tiger losing its truck.
TEST_F(unitsEditorTest, anEquipmentChangeWritesWhatPgsaveSetWrites) {
    files_.putFile(copyPath, sampleSave());
    // The new type is given once as number 12 and once by its name, which must mean the same type.
    // This dry run has to precede the real one that follows, as both use the same copy.
    const std::vector<std::string> dryRun =
        byName(pgsave({"set", copyPath, "1.equipment=12", "3.equipment=Pz IVD", "--pay", "--dry-run"}), copyPath);
    pgsave({"set", copyPath, "1.equipment=12", "3.equipment=12", "--pay"});
    ASSERT_GE(dryRun.size(), 2u);
    const std::vector<std::string> lines(dryRun.begin(), dryRun.end() - 1);
    // These two lines are checked by name so that the comparison with the window covers the harder
    // effects: the transport dropped from slot 3 and the price, 1000 - 820 = 180 prestige for both
    // units together.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GAME.SV1: slot 3: transport 9 Opel Blitz -> none"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GAME.SV1: prestige 1000 -> 820"), lines.end());

    openSample();
    screen_.answers = {true};
    const std::vector<std::int64_t> slots{1, 3};
    // The second argument stands for pgsave's --pay; without it the prestige line and the written
    // bytes would not match.
    units_.run(unitsCommand::equipment(12, true), slots);

    ASSERT_GE(screen_.events.size(), 2u);
    EXPECT_EQ(screen_.events[0], "ask: " + previewText("GAME.SV1", lines));
    EXPECT_EQ(read(savePath), read(copyPath));
    EXPECT_NE(read(savePath), sampleSave());
}

}  // namespace
}  // namespace vorlitane
