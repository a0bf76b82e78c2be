/*
 * Checks the editor's Browse and edit commands without a window or a disk. An editor is given a
 * fakeScreen, which logs what it is told to show, and an in-memory file system; a test queues file
 * dialog answers, runs commands, then compares the whole log and the file bytes. Because the log
 * is compared in order, an extra, missing or misplaced message fails a test. The fixture's select
 * helper makes a selection and empties the log, so later comparisons cover just the step under
 * test.
 */
#include "window/editor_commands.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/fake_file_system.h"
#include "support/save_builder.h"
#include "window/control_ids.h"

namespace vorlitane {
namespace {

using testing::saveBuilder;
using testing::unitFields;

// Records what the commands show, in order, and answers the file dialog from
// a queue.
class fakeScreen final : public editorScreen {
public:
    // One entry per call, with a prefix that tells the kind of call. Tests compare against these
    // exact strings, so changing a prefix means changing the expectations too.
    std::vector<std::string> events;
    // Answers are taken from the front, one for each opening of the dialog, so they must be queued
    // in the order of the browse calls.
    std::deque<fileChoice> choices;

    void infoBox(const std::string& text) override { events.push_back("info: " + text); }
    void errorBox(const std::string& text) override { events.push_back("error: " + text); }
    void setPathText(const std::string& text) override { events.push_back("path: " + text); }
    void setStatusText(const std::string& text) override { events.push_back("status: " + text); }
    fileChoice chooseFile() override {
        events.push_back("dialog");
        // The function has to return a value, so the failure is recorded without ending the test,
        // and the cancelled answer lets browse finish instead of reading an empty queue.
        if (choices.empty()) {
            ADD_FAILURE() << "file dialog opened without a prepared answer";
            return fileChoice::cancelled();
        }
        fileChoice choice = choices.front();
        choices.pop_front();
        return choice;
    }
};

// Another file system whose reads after the first `readsAllowed` fail.
class failingReads final : public fileSystem {
public:
    // Keeps a reference to the wrapped file system, which must outlive this object.
    failingReads(fileSystem& real, int readsAllowed) : real_(real), readsLeft_(readsAllowed) {}

    result<fileContents> readFileUpTo(const std::string& path, std::uint64_t largest) override {
        // With readsAllowed 3 the counter is seen as 3, 2 and 1 for the reads that pass; the
        // fourth sees 0 and fails. It goes on falling, so every later read fails as well. A
        // refused read does not reach the wrapped file system.
        if (readsLeft_-- <= 0) {
            return error("read refused by the test");
        }
        return real_.readFileUpTo(path, largest);
    }
    // From here on each call is forwarded unchanged: locks, writes and renames still take effect
    // while reads are being refused.
    result<fileInfo> readInfo(const std::string& path) override { return real_.readInfo(path); }
    result<std::string> followLinks(const std::string& path) override { return real_.followLinks(path); }
    result<fileHandle> lockFolder(const std::string& folder, std::chrono::milliseconds wait) override {
        return real_.lockFolder(folder, wait);
    }
    result<fileHandle> createExclusive(const std::string& path, std::uint32_t mode) override {
        return real_.createExclusive(path, mode);
    }
    result<temporaryFile> createTemporary(const std::string& folder, const std::string& prefix,
                                          const std::string& suffix) override {
        return real_.createTemporary(folder, prefix, suffix);
    }
    result<void> setMode(fileHandle file, std::uint32_t mode) override { return real_.setMode(file, mode); }
    result<void> setOwner(fileHandle file, std::uint32_t owner, std::uint32_t group) override {
        return real_.setOwner(file, owner, group);
    }
    result<void> write(fileHandle file, std::span<const std::uint8_t> bytes) override {
        return real_.write(file, bytes);
    }
    result<void> flush(fileHandle file) override { return real_.flush(file); }
    result<void> close(fileHandle file) override { return real_.close(file); }
    result<void> rename(const std::string& from, const std::string& to) override { return real_.rename(from, to); }
    result<void> renameNoReplace(const std::string& from, const std::string& to) override {
        return real_.renameNoReplace(from, to);
    }
    result<void> remove(const std::string& path) override { return real_.remove(path); }
    result<void> flushFolder(const std::string& folder) override { return real_.flushFolder(folder); }
    result<std::vector<folderEntry>> listFolder(const std::string& folder) override { return real_.listFolder(folder); }

private:
    fileSystem& real_;
    int readsLeft_;
};

// The current turn comes before the turn limit, in the order the status line prints them: 4, 12
// gives "turn 4/12".
saveSummary summaryOf(std::int64_t scenario, std::int64_t currentTurn, std::int64_t turnLimit, std::int64_t active,
                      std::int64_t destroyed) {
    saveSummary summary;
    summary.scenario = scenario;
    summary.turnLimit = turnLimit;
    summary.currentTurn = currentTurn;
    summary.activeUnits = active;
    summary.destroyedUnits = destroyed;
    // Fields the status line must not show.
    summary.primarySlots = 77;
    // These values do not fit the rest of the summary. With turnsLeft 55 and a limit of 12, a turn
    // worked out as 12 - 55 + 1 would print as -42, so the text must take currentTurn as it
    // stands.
    summary.secondarySlots = 88;
    summary.scenarioByte20 = 99;
    summary.turnsLeft = 55;
    summary.skippedSlots = 66;
    return summary;
}

TEST(statusTextTest, showsScenarioTurnAndUnitCounts) {
    struct statusCase {
        bool saved;
        saveSummary summary;
        const char* expected;
    };
    const statusCase cases[] = {
        {false, summaryOf(5, 4, 12, 20, 3), "Ready: Scenario 5, turn 4/12, 20 active, 3 destroyed."},
        {true, summaryOf(5, 4, 12, 20, 3), "Saved: Scenario 5, turn 4/12, 20 active, 3 destroyed."},
        // No turns left: one past the limit, printed as it is.
        {false, summaryOf(1, 13, 12, 7, 0), "Ready: Scenario 1, turn 13/12, 7 active, 0 destroyed."},
        {true, summaryOf(38, 1, 99, 0, 172), "Saved: Scenario 38, turn 1/99, 0 active, 172 destroyed."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusText(c.saved, c.summary), c.expected);
    }
}

// The ids are written as numbers, so renumbering the command table fails here even if every
// constant still agrees with its button.
TEST(editCommandTableTest, mapsEveryEditButtonToItsAction) {
    const std::pair<int, editAction> expected[] = {
        {210, actionSetPrestige}, {211, actionHealToExperience}, {212, actionHealToTen}, {213, actionGiveExperience},
        {214, actionRefuelRearm}, {215, actionReviveDestroyed},  {216, actionResetTurn},
    };
    for (const auto& [id, action] : expected) {
        const editCommand* command = findEditCommand(id);
        // Fatal, because the next lines read through the pointer.
        ASSERT_NE(command, nullptr) << id;
        EXPECT_EQ(command->controlId, id);
        EXPECT_EQ(command->action, action) << id;
    }
    // Seven different ids were found above, so a size of seven means the table has no further
    // entry and no duplicate.
    EXPECT_EQ(editCommands().size(), 7u);
    // 209 and 217 lie directly beside the range 210 to 216, which catches a lookup whose bounds
    // are off by one.
    for (int id : {0, idBrowse, idExit, 202, 209, 217, 65535, -1}) {
        EXPECT_EQ(findEditCommand(id), nullptr) << id;
    }
}

// A save of scenario 5 (turn limit 12) at turn 4: three active units, one
// destroyed, and each of the seven edits has something to change.
std::vector<std::uint8_t> sampleSave() {
    // The turn follows from the limit and the turns left: 12 - 9 + 1 = 4. Strength 0 makes unit 2
    // the destroyed one. Unit 81 already has strength 10, so healing to ten counts only unit 1,
    // which is above it at 12, and unit 3, below it at 7.
    return saveBuilder()
        .scenario(5)
        .turnsLeft(9)
        .prestige(1000)
        .unitAt(1, unitFields{.strength = 12, .experienceLow = 50, .experienceHundreds = 1})
        .unitAt(2, unitFields{.strength = 0})
        .unitAt(3, unitFields{.typeID = 7, .strength = 7, .experienceLow = 20, .experienceHundreds = 5})
        .unitAt(81, unitFields{.strength = 10})
        .bytes();
}

class editorTest : public ::testing::Test {
protected:
    // The turn limit of 12 comes from these game files and not from the save; the status texts
    // expected below depend on it.
    editorTest()
        : gameFiles_(testing::makeGameFiles({.primarySlots = 10, .secondarySlots = 5, .turnLimit = 12})),
          data_(gameFiles_) {}

    static std::string pathOf(const std::string& name) { return "/saves/" + name; }

    // Writing a name a second time replaces the file, which some tests use to change a save behind
    // an editor that has already selected it.
    std::string writeSave(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        files_.putFile(pathOf(name), bytes);
        return pathOf(name);
    }
    // A missing file reads as an empty vector, so comparing it with a real save fails instead of
    // throwing. Tests that want a file to be absent ask files_.exists.
    std::vector<std::uint8_t> read(const std::string& name) const {
        return files_.contents(pathOf(name)).value_or(std::vector<std::uint8_t>{});
    }

    // Selects `path` through Browse and forgets what that showed.
    void select(editor& commands, const std::string& path) {
        // The queue must be empty beforehand: browse takes the front answer, and a leftover one
        // would be used in place of this path.
        screen_.choices.push_back(fileChoice::chosen(path));
        commands.browse();
        // A fatal failure in a helper leaves only the helper, so the calling test goes on; the
        // printed events show why the save was not taken.
        ASSERT_EQ(commands.selectedPath(), path) << ::testing::PrintToString(screen_.events);
        screen_.events.clear();
    }

    // Members are built in this order: data_ needs gameFiles_, and commands_ needs the screen, the
    // files and the data, so it has to stay last.
    memoryFileSet gameFiles_;
    gameData data_;
    testing::fakeFileSystem files_;
    fakeScreen screen_;
    editor commands_{screen_, files_, data_};
};

TEST_F(editorTest, anEditWithoutSelectionAsksForBrowseWhateverTheId) {
    // 0 and 217 are no edit commands, yet they get the same box: the selection is checked before
    // the id is looked up.
    for (int id : {210, 213, 216, 0, 217}) {
        commands_.executeAction(id);
    }
    const std::string box = "error: Select a saved game first using Browse.";
    EXPECT_EQ(screen_.events, std::vector<std::string>(5, box));
}

TEST_F(editorTest, aValidSaveBecomesTheSelection) {
    const std::string path = writeSave("GAME.SV1", sampleSave());
    screen_.choices.push_back(fileChoice::chosen(path));
    commands_.browse();
    EXPECT_EQ(commands_.selectedPath(), path);
    EXPECT_EQ(screen_.events,
              (std::vector<std::string>{"dialog", "path: " + path,
                                        "status: Ready: Scenario 5, turn 4/12, 3 active, 1 destroyed."}));
}

TEST_F(editorTest, aCancelledDialogShowsNothingAndKeepsTheSelection) {
    const std::string path = writeSave("GAME.SV1", sampleSave());
    select(commands_, path);
    screen_.choices.push_back(fileChoice::cancelled());
    commands_.browse();
    EXPECT_EQ(screen_.events, std::vector<std::string>{"dialog"});
    EXPECT_EQ(commands_.selectedPath(), path);
}

TEST_F(editorTest, aFailedDialogShowsItsCodeAndKeepsTheSelection) {
    const std::string path = writeSave("GAME.SV1", sampleSave());
    select(commands_, path);
    // The log must hold the dialog and one error box. A "path" or "status" entry would mean the
    // failure had touched what the window shows for the earlier save.
    screen_.choices.push_back(fileChoice::failed(windowsError::commonDialog(0x3003)));
    commands_.browse();
    EXPECT_EQ(screen_.events,
              (std::vector<std::string>{"dialog",
                                        "error: File selection failed (file dialog error 0x3003: the chosen name "
                                        "is too long)."}));
    EXPECT_EQ(commands_.selectedPath(), path);
}

TEST_F(editorTest, anInvalidFileShowsWhyAndKeepsTheEarlierSelection) {
    const std::string path = writeSave("GAME.SV1", sampleSave());
    // One byte under the smallest size, so the length check is tested at its limit.
    const std::string tooShort = writeSave("GAME.SV2", saveBuilder(testing::smallestSaveSize - 1).bytes());
    const std::string missing = pathOf("GAME.SV9");
    // The expected text is taken from inspectSave itself, so the test does not depend on how a
    // missing file is worded. It must not be empty, or the comparison below would accept a box
    // that gives no reason.
    const std::string missingText = inspectSave(missing, files_, data_).err().text();
    ASSERT_FALSE(missingText.empty());

    select(commands_, path);
    screen_.choices.push_back(fileChoice::chosen(tooShort));
    screen_.choices.push_back(fileChoice::chosen(missing));
    commands_.browse();
    commands_.browse();
    EXPECT_EQ(screen_.events,
              (std::vector<std::string>{"dialog", "error: Could not read this save file:\nsave file is too short",
                                        "dialog", "error: Could not read this save file:\n" + missingText}));
    EXPECT_EQ(commands_.selectedPath(), path);
}

TEST_F(editorTest, choosingTheSelectedSaveAgainReadsItAfresh) {
    const std::string path = writeSave("GAME.SV1", sampleSave());
    select(commands_, path);
    // The new content has to show in the status: no turns left gives 12 - 0 + 1 = 13, and a single
    // unit is active. A summary remembered from the first selection would still say turn 4 with 3
    // active.
    writeSave("GAME.SV1", saveBuilder().scenario(5).turnsLeft(0).unitAt(2).bytes());
    screen_.choices.push_back(fileChoice::chosen(path));
    commands_.browse();
    EXPECT_EQ(screen_.events,
              (std::vector<std::string>{"dialog", "path: " + path,
                                        "status: Ready: Scenario 5, turn 13/12, 1 active, 0 destroyed."}));
}

TEST_F(editorTest, everyEditCommandReportsWhatItChangedAndRefreshesTheStatus) {
    struct editCase {
        int id;
        const char* status;
        const char* report;
    };
    // Counts: units 1 and 3 need healing, all three active units need
    // experience and supplies, one unit is destroyed.
    const editCase cases[] = {
        {210, "Saved: Scenario 5, turn 4/12, 3 active, 1 destroyed.",
         "Prestige updated.\n\nOriginal backup: GAME.SV0.bak"},
        {211, "Saved: Scenario 5, turn 4/12, 3 active, 1 destroyed.",
         "Units restored to experience-based strength (2 units).\n\nOriginal backup: GAME.SV1.bak"},
        {212, "Saved: Scenario 5, turn 4/12, 3 active, 1 destroyed.",
         "Units restored to strength 10 (2 units).\n\nOriginal backup: GAME.SV2.bak"},
        {213, "Saved: Scenario 5, turn 4/12, 3 active, 1 destroyed.",
         "Unit experience set to 500 (3 units).\n\nOriginal backup: GAME.SV3.bak"},
        {214, "Saved: Scenario 5, turn 4/12, 3 active, 1 destroyed.",
         "Units refuelled and rearmed (3 units).\n\nOriginal backup: GAME.SV4.bak"},
        {215, "Saved: Scenario 5, turn 4/12, 4 active, 0 destroyed.",
         "Current-scenario destroyed units revived (1 units).\n\nOriginal backup: GAME.SV5.bak"},
        {216, "Saved: Scenario 5, turn 1/12, 3 active, 1 destroyed.",
         "Current turn reset to 1.\n\nOriginal backup: GAME.SV6.bak"},
    };
    const auto original = sampleSave();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Each command gets its own file, 210 GAME.SV0 up to 216 GAME.SV6, and its own editor.
        // Edits therefore do not build on each other, and every backup is made from the untouched
        // sample.
        const std::string name = "GAME.SV" + std::to_string(c.id - 210);
        const std::string path = writeSave(name, original);
        editor commands(screen_, files_, data_);
        select(commands, path);

        commands.executeAction(c.id);
        // The status comes before the box, and it already describes the edited save: reviving
        // turns 3 active and 1 destroyed into 4 and 0, and resetting the turn turns 4/12 into
        // 1/12.
        EXPECT_EQ(screen_.events,
                  (std::vector<std::string>{std::string("status: ") + c.status, std::string("info: ") + c.report}));
        EXPECT_NE(read(name), original);
        EXPECT_EQ(read(name + ".bak"), original);
        screen_.events.clear();
    }
}

TEST_F(editorTest, anEditWithNothingToChangeSaysSoOnTheStatusLineAndInABox) {
    const std::string path = writeSave("GAME.SV1", sampleSave());
    select(commands_, path);
    commands_.executeAction(idSetPrestige);
    // Taken after the first edit, so the comparison below shows that the second run left the file
    // alone.
    const auto edited = read("GAME.SV1");
    screen_.events.clear();

    commands_.executeAction(idSetPrestige);
    EXPECT_EQ(screen_.events, (std::vector<std::string>{"status: No changes needed; the save is already set.",
                                                        "info: No changes needed."}));
    EXPECT_EQ(read("GAME.SV1"), edited);
    // The backup still holds the save from before the first edit.
    EXPECT_EQ(read("GAME.SV1.bak"), sampleSave());
}

TEST_F(editorTest, aFailedEditShowsTheErrorAndLeavesTheStatusLine) {
    // A play-by-email save validates, so it can be selected, but is never edited.
    const std::string playByEmail = writeSave("pbm.sv0", sampleSave());
    // The bytes are the same sample that other tests edit under GAME.SV names, so it is the file
    // name that leads to the refusal.
    select(commands_, playByEmail);
    const std::string turnedInvalid = writeSave("GAME.SV2", sampleSave());
    editor second(screen_, files_, data_);
    select(second, turnedInvalid);
    // The file becomes too short only after it was selected. The edit must read it again instead
    // of relying on what browse found.
    writeSave("GAME.SV2", saveBuilder(testing::smallestSaveSize - 1).bytes());

    commands_.executeAction(idHealToTen);
    commands_.executeAction(idResetTurn);
    second.executeAction(idResetTurn);
    EXPECT_EQ(screen_.events,
              (std::vector<std::string>{"error: Could not edit the saved game:\nplay-by-email files are not supported",
                                        "error: Could not edit the saved game:\nplay-by-email files are not supported",
                                        "error: Could not edit the saved game:\nsave file is too short"}));
    // The selection stays, so the user can retry or choose another save.
    EXPECT_EQ(commands_.selectedPath(), playByEmail);
    EXPECT_EQ(second.selectedPath(), turnedInvalid);
    // The refusal comes before any backup is written.
    EXPECT_FALSE(files_.exists(pathOf("pbm.sv0.bak")));
}

TEST_F(editorTest, aSaveThatCannotBeReadAgainStillGetsItsReport) {
    // Browse reads once and the edit twice (the save, and again just before
    // the rename); the re-read after it fails.
    failingReads files(files_, 3);
    // Only this editor reads through the failing wrapper. writeSave and read go to files_
    // directly, so they neither use up the three reads nor get refused.
    editor commands(screen_, files, data_);
    const std::string path = writeSave("GAME.SV3", sampleSave());
    select(commands, path);

    commands.executeAction(idGiveExperience);
    // No "status" entry is expected, since there is no fresh summary to show, but the box must
    // still tell the user that the edit was made.
    EXPECT_EQ(screen_.events,
              std::vector<std::string>{"info: Unit experience set to 500 (3 units).\n\nOriginal backup: GAME.SV3.bak"});
    EXPECT_NE(read("GAME.SV3"), sampleSave());
}

TEST_F(editorTest, idsOutsideTheCommandTableDoNothingOnceASaveIsSelected) {
    const std::string path = writeSave("GAME.SV1", sampleSave());
    select(commands_, path);
    // Unlike the case without a selection, unknown ids are silent here. idBrowse belongs to them
    // too: passed to executeAction it must not open the dialog, which would log an event and fail
    // for want of an answer.
    for (int id : {0, idBrowse, idExit, 205, 209, 217}) {
        commands_.executeAction(id);
    }
    EXPECT_TRUE(screen_.events.empty()) << ::testing::PrintToString(screen_.events);
    EXPECT_EQ(read("GAME.SV1"), sampleSave());
    EXPECT_FALSE(files_.exists(pathOf("GAME.SV1.bak")));
}

// Browse's GAME.SV* lists the backups: choosing one, under its name or
// through a link, shows why it is not taken, and the earlier save stays
// selected. A selection that becomes a backup later is refused at the edit.
TEST_F(editorTest, aBackupIsNeitherSelectedNorEdited) {
    const std::string path = writeSave("GAME.SV1", sampleSave());
    const std::string backup = writeSave("GAME.SV1.bak", sampleSave());
    // The link's own name does not end in .bak, so the refusal has to come from the file it leads
    // to.
    files_.putLink(pathOf("LINK.SV1"), backup);
    select(commands_, path);
    const std::string box =
        "error: This file is the backup the editor keeps of a save (.bak), and it is never edited.\n"
        "Choose the save beside it; the backup stays as it is.";

    screen_.choices.push_back(fileChoice::chosen(backup));
    screen_.choices.push_back(fileChoice::chosen(pathOf("LINK.SV1")));
    commands_.browse();
    commands_.browse();
    EXPECT_EQ(screen_.events, (std::vector<std::string>{"dialog", box, "dialog", box}));
    EXPECT_EQ(commands_.selectedPath(), path);

    editor later(screen_, files_, data_);
    select(later, writeSave("MINE.SV1", sampleSave()));
    // MINE.SV1 was an ordinary save when it was selected; now the same path leads to the backup.
    // The edit must therefore check the path again and not trust the earlier selection.
    files_.putLink(pathOf("MINE.SV1"), backup);
    later.executeAction(idResetTurn);
    EXPECT_EQ(screen_.events, std::vector<std::string>{box});
    EXPECT_EQ(read("GAME.SV1.bak"), sampleSave());
    // An edit that got through would have left a backup of the backup.
    EXPECT_FALSE(files_.exists(pathOf("GAME.SV1.bak.bak")));
}

// The box names the backup that was made: beside the file a link leads to.
TEST_F(editorTest, anEditThroughALinkNamesTheBackupOfTheFileItLeadsTo) {
    // The link and its target differ in both folder and name, so a backup placed or named after
    // the link cannot pass for the right one.
    files_.putFile("/elsewhere/GAME.SV4", sampleSave());
    files_.putLink(pathOf("MINE.SV1"), "/elsewhere/GAME.SV4");
    editor commands(screen_, files_, data_);
    select(commands, pathOf("MINE.SV1"));

    commands.executeAction(idResetTurn);

    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(screen_.events.empty());
    EXPECT_EQ(screen_.events.back(), "info: Current turn reset to 1.\n\nOriginal backup: GAME.SV4.bak");
    // The contents are optional here: a missing backup compares unequal to the sample and fails
    // the check.
    EXPECT_EQ(files_.contents("/elsewhere/GAME.SV4.bak"), sampleSave());
    EXPECT_FALSE(files_.exists(pathOf("MINE.SV1.bak")));
}

}  // namespace
}  // namespace vorlitane
