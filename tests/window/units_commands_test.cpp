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

namespace vorlitane {
namespace {

using testing::saveBuilder;
using testing::unitFields;

// Records what the commands show, in order, and answers each Yes/No box from
// a queue; `whileAsked` runs inside the box, as another program might.
class fakeUnitsScreen final : public unitsScreen {
public:
    std::vector<std::string> events;
    std::deque<bool> answers;
    std::function<void()> whileAsked;
    std::vector<shownSave> shown;

    void infoBox(const std::string& text) override { events.push_back("info: " + text); }
    void errorBox(const std::string& text) override { events.push_back("error: " + text); }
    bool askYesNo(const std::string& text) override {
        events.push_back("ask: " + text);
        if (whileAsked) {
            whileAsked();
        }
        if (answers.empty()) {
            ADD_FAILURE() << "question without a prepared answer: " << text;
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void setMainStatus(const std::string& text) override { events.push_back("status: " + text); }
    void show(const shownSave& save) override { shown.push_back(save); }
};

// Scenario 5 (turn limit 12) at turn 4 with prestige 1000; type t has full
// fuel (t * 7) % 90 (none for multiples of 5) and full ammunition t % 17 + 1.
std::vector<std::uint8_t> sampleSave() {
    return saveBuilder()
        .scenario(5)
        .turnsLeft(9)
        .prestige(1000)
        .unitAt(
            1,
            unitFields{
                .typeID = 3, .strength = 12, .fuel = 4, .ammunition = 1, .experienceLow = 50, .experienceHundreds = 1})
        .unitAt(2, unitFields{.typeID = 4, .strength = 0})
        .unitAt(3,
                unitFields{.typeID = 7, .transportID = 9, .strength = 7, .experienceLow = 20, .experienceHundreds = 5})
        .unitAt(81, unitFields{.typeID = 11, .strength = 10, .fuel = 2})
        .bytes();
}

// The test files with names for the sample's types; type 4's is no ASCII,
// and type 7's ends at a NUL.
memoryFileSet namedGameFiles() {
    memoryFileSet files = testing::makeGameFiles({.primarySlots = 10, .secondarySlots = 5, .turnLimit = 12});
    std::vector<std::uint8_t> equipment = testing::makeEquipmentFile();
    const std::pair<int, std::string> names[] = {{1, "Infantry"},        {3, "Pz IIIJ"},
                                                 {4, "Sd.Kfz.\xE4\x1B"}, {7, std::string("Tiger\0I", 7)},
                                                 {9, "Opel Blitz"},      {11, "Bf109e"}};
    for (const auto& [type, name] : names) {
        testing::nameEquipment(equipment, static_cast<std::size_t>(type), name);
    }
    files.put("PANZEQUP.EQP", std::move(equipment));
    return files;
}

class unitsEditorTest : public ::testing::Test {
protected:
    unitsEditorTest() : gameFiles_(namedGameFiles()), data_(gameFiles_) { EXPECT_TRUE(data_.loadEquipment().ok()); }

    static constexpr const char* savePath = "/saves/GAME.SV1";
    static constexpr const char* copyPath = "/copy/GAME.SV1";

    std::vector<std::uint8_t> read(const std::string& path) const {
        return files_.contents(path).value_or(std::vector<std::uint8_t>{});
    }

    void openSample() {
        files_.putFile(savePath, sampleSave());
        ASSERT_TRUE(units_.open(savePath)) << ::testing::PrintToString(screen_.events);
        screen_.events.clear();
    }

    // pgsave's output lines for `args` over the same files and data.
    std::vector<std::string> pgsave(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        const pgsaveSetup setup{files_, data_, false, "", "", true};
        EXPECT_EQ(runPgsave(args, out, err, setup), exitSuccess) << err.str();
        std::vector<std::string> lines;
        std::istringstream text(out.str());
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // pgsave's lines name the save by its path, the window's boxes by its name.
    static std::vector<std::string> byName(std::vector<std::string> lines, const std::string& path) {
        for (std::string& line : lines) {
            if (line.rfind(path + ": ", 0) == 0) {
                line = "GAME.SV1: " + line.substr(path.size() + 2);
            }
        }
        return lines;
    }

    memoryFileSet gameFiles_;
    gameData data_;
    testing::fakeFileSystem files_;
    fakeUnitsScreen screen_;
    unitsEditor units_{screen_, files_, data_};
};

TEST_F(unitsEditorTest, listsOneRowPerCurrentUnitAsPgsaveInfoDoes) {
    struct rowCase {
        const char* name;
        std::vector<std::uint8_t> save;
        std::vector<std::array<std::string, unitColumnCount>> rows;
    };
    const rowCase cases[] = {
        {"active, destroyed, transported, a core slot beyond the scenario's",
         sampleSave(),
         {{"1", "Pz IIIJ", "3", "12", "150", "4", "1", "-", "active"},
          {"2", "Sd.Kfz.??", "4", "0", "0", "0", "0", "-", "destroyed"},
          {"3", "Tiger", "7", "7", "520", "0", "0", "9 Opel Blitz", "active"},
          {"81", "Bf109e", "11", "10", "0", "2", "0", "-", "active"}}},
        // Experience counts its hundreds byte, whatever the low byte holds.
        {"experience 4 hundreds + 100",
         saveBuilder().scenario(1).unitAt(5, {.typeID = 3, .experienceLow = 100, .experienceHundreds = 4}).bytes(),
         {{"5", "Pz IIIJ", "3", "10", "500", "0", "0", "-", "active"}}},
        // The slots past the scenario's own are not the player's units.
        {"an occupied slot past the scenario's",
         saveBuilder().scenario(1).unitAt(1).unitAt(16).unitAt(80).bytes(),
         {{"1", "Infantry", "1", "10", "0", "0", "0", "-", "active"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files_.putFile(savePath, c.save);
        ASSERT_TRUE(units_.open(savePath)) << ::testing::PrintToString(screen_.events);
        ASSERT_EQ(units_.shown().rows.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(units_.shown().rows[i].cells, c.rows[i]) << i;
            EXPECT_EQ(units_.shown().rows[i].slot, std::stoll(c.rows[i][0]));
        }
        ASSERT_FALSE(screen_.shown.empty());
        EXPECT_EQ(screen_.shown.back().rows, units_.shown().rows);
        EXPECT_EQ(screen_.shown.back().bytes, c.save);
    }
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
    files_.putFile(savePath, saveBuilder(testing::smallestSaveSize - 1).bytes());
    EXPECT_FALSE(units_.open(savePath));
    EXPECT_EQ(screen_.events,
              (std::vector<std::string>{"error: Select a saved game first using Browse.",
                                        "error: Could not read this save file:\nsave file is too short"}));
    EXPECT_TRUE(screen_.shown.empty());
    units_.run(unitsCommand::unitAction(actionHealToTen), std::vector<std::int64_t>{1});
    units_.restoreOriginal("");
    EXPECT_EQ(screen_.events.back(), "error: Select a saved game first using Browse.");
    EXPECT_EQ(screen_.events.size(), 4u);
}

// Every command against pgsave on a copy of the same save: the preview lists
// the lines of its dry run, and Yes writes the bytes that its real run writes.
TEST_F(unitsEditorTest, eachCommandPreviewsThePgsaveDryRunAndWritesWhatPgsaveWrites) {
    struct commandCase {
        const char* name;
        unitsCommand command;
        std::vector<std::int64_t> slots;
        std::vector<std::string> pgsaveArgs;  // before the save's path; `set` takes it first
        const char* report;
    };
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
        lines.pop_back();  // "Dry run: N changes listed, nothing written."

        screen_.answers = {true};
        units_.run(c.command, c.slots);
        ASSERT_EQ(screen_.events.size(), 3u) << ::testing::PrintToString(screen_.events);
        EXPECT_EQ(screen_.events[0], "ask: " + previewText("GAME.SV1", lines));
        EXPECT_EQ(screen_.events[1], "status: Saved: " + summaryText(units_.shown().summary));
        EXPECT_EQ(screen_.events[2], std::string("info: ") + c.report + "\n\nOriginal backup: GAME.SV1.bak");

        pgsave(args);
        EXPECT_EQ(read(savePath), read(copyPath));
        EXPECT_NE(read(savePath), sampleSave());
        EXPECT_EQ(read(std::string(savePath) + ".bak"), sampleSave());
        // The list shows the save as written.
        EXPECT_EQ(units_.shown().bytes, read(savePath));
        screen_.events.clear();
    }
}

TEST(unitsPreviewTest, aLongPreviewShowsItsFirstLinesAndCountsTheRest) {
    // Every slot a current unit: 80 core and 92 auxiliary ones.
    const memoryFileSet gameFiles = testing::makeGameFiles({.primarySlots = 80, .secondarySlots = 92});
    gameData data(gameFiles);
    ASSERT_TRUE(data.loadEquipment().ok());
    testing::fakeFileSystem files;
    fakeUnitsScreen screen;
    unitsEditor units(screen, files, data);
    saveBuilder full = saveBuilder().scenario(1);
    std::vector<std::int64_t> slots;
    for (std::int64_t slot = 1; slot <= 172; ++slot) {
        full.unitAt(slot, {.strength = 3});
        slots.push_back(slot);
    }
    files.putFile("/GAME.SV1", full.bytes());
    ASSERT_TRUE(units.open("/GAME.SV1"));
    EXPECT_EQ(units.shown().rows.size(), 172u);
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
        lines.push_back("GAME.SV1: slot " + std::to_string(i) + " (x\x1b) strength 3 -> 10");
    }
    const std::string text = previewText("GAME.SV1", lines);
    EXPECT_EQ(text.rfind("These changes will be written to GAME.SV1:\n\nGAME.SV1: slot 1 (x\\x1b) strength", 0), 0u);
    EXPECT_NE(text.find("slot 30 ("), std::string::npos);
    EXPECT_EQ(text.find("slot 31 ("), std::string::npos);
    EXPECT_NE(text.find("\n... and 3 more.\n\nWrite them?"), std::string::npos);
    EXPECT_EQ(previewText("G", std::vector<std::string>{"G: prestige 1 -> 2"}),
              "These changes will be written to G:\n\nG: prestige 1 -> 2\n\nWrite them?");
}

TEST_F(unitsEditorTest, refusalsNameSlotFieldAndRangeAndWriteNothing) {
    struct refusalCase {
        unitsCommand command;
        std::vector<std::int64_t> slots;
        const char* says;
    };
    const refusalCase cases[] = {
        {unitsCommand::unitField(assignedField::strength, "16"), {1}, "slot 1, strength 16: strength must be 1 to 15"},
        {unitsCommand::unitField(assignedField::strength, "0"), {3}, "slot 3, strength 0: strength must be 1 to 15"},
        {unitsCommand::unitField(assignedField::strength, "5"), {1, 2}, "slot 2, strength 5: the unit in slot 2"},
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
        {unitsCommand::unitAction(actionReviveDestroyed), {1, 2}, "slot 1: "},
        {unitsCommand::unitAction(actionHealToTen), {3, 2}, "slot 2: "},
        {unitsCommand::unitAction(actionGiveExperience), {1, 4}, "slot 4: "},
    };
    openSample();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        units_.run(c.command, c.slots);
        ASSERT_EQ(screen_.events.size(), 1u) << ::testing::PrintToString(screen_.events);
        EXPECT_EQ(screen_.events[0].rfind("error: Could not edit the saved game:\n", 0), 0u) << screen_.events[0];
        EXPECT_NE(screen_.events[0].find(c.says), std::string::npos) << screen_.events[0];
        EXPECT_EQ(read(savePath), sampleSave());
        EXPECT_FALSE(files_.exists(std::string(savePath) + ".bak"));
        screen_.events.clear();
    }
}

TEST_F(unitsEditorTest, aUnitCommandNeedsASelectedUnitAndNoWritesAreAskedTwice) {
    openSample();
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
    const auto rewritten = saveBuilder().scenario(5).turnsLeft(2).unitAt(1, {.strength = 4}).bytes();
    const std::string refused = "error: Could not edit the saved game:\n" + std::string(changedSinceShownText);

    openSample();
    files_.overwrite(savePath, rewritten);
    units_.run(unitsCommand::unitAction(actionHealToTen), std::vector<std::int64_t>{1});
    EXPECT_EQ(screen_.events, std::vector<std::string>{refused});
    EXPECT_EQ(read(savePath), rewritten);
    EXPECT_EQ(units_.shown().bytes, rewritten);
    EXPECT_EQ(screen_.shown.back().rows.size(), 1u);
    screen_.events.clear();

    // Rewritten while the preview is open.
    openSample();
    screen_.answers = {true};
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
    screen_.answers = {true, true};
    units_.run(unitsCommand::unitAction(actionHealToTen), std::vector<std::int64_t>{1, 3});
    units_.run(unitsCommand::saveField(assignedField::prestige, "2000"), {});
    ASSERT_NE(read(savePath), sampleSave());
    const std::vector<std::string> diff = byName(pgsave({"diff", savePath}), savePath);
    ASSERT_EQ(diff.size(), 3u);
    screen_.events.clear();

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
    const std::size_t prestige = layout::prestigeOffset(prestigeOnly.size());
    prestigeOnly[prestige] ^= 1;
    laterTurn[layout::turnsLeftOffset(laterTurn.size())] = 5;
    otherByte[100] ^= 0xFF;
    const warningCase cases[] = {
        {"an edited field", prestigeOnly, false},
        {"another turn, which the editor sets too", laterTurn, false},
        {"a byte outside the fields", otherByte, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files_.putFile(std::string(savePath) + ".bak", sampleSave());
        files_.putFile(savePath, c.save);
        screen_.answers = {false};
        units_.restoreOriginal(savePath);
        ASSERT_EQ(screen_.events.size(), 1u);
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
    files_.putFile(std::string(savePath) + ".bak", saveBuilder().scenario(5).unitAt(1).bytes());
    const auto rewritten = saveBuilder().scenario(5).turnsLeft(2).unitAt(1, {.strength = 4}).bytes();
    screen_.answers = {true};
    screen_.whileAsked = [&] { files_.overwrite(savePath, rewritten); };
    units_.restoreOriginal(savePath);
    ASSERT_EQ(screen_.events.size(), 2u);
    EXPECT_EQ(screen_.events[1], "error: Could not restore the original:\n" + std::string(changedSinceShownText));
    EXPECT_EQ(read(savePath), rewritten);
    EXPECT_EQ(units_.shown().bytes, rewritten);
}

}  // namespace
}  // namespace vorlitane
