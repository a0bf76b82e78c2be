/*
 * Edits a sample save through the units commands, undoes the edits, and checks the messages, the
 * file's bytes and the shown save after the steps. The screen and the files are fakes, so each
 * question takes its answer from a queue and the save can change at a chosen moment. An undo goes
 * through when the file still holds the bytes that the latest recorded edit left; otherwise the
 * save is kept and its history goes. The last test checks that chain of before and after bytes on
 * the history alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/save_builder.h"
#include "units_editor_fixture.h"
#include "window/editor_commands.h"
#include "window/undo_history.h"
#include "window/units_commands.h"

namespace vorlitane {
namespace {

using testing::sampleSave;
using testing::unitsEditorTest;

// Leaves a history of two steps: sample to afterFirst_ (strengths 12 and 7 become 10), then
// afterFirst_ to afterSecond_ (prestige 1000 becomes 2000).
class unitsUndoTest : public unitsEditorTest {
protected:
    // Heals slots 1 and 3, then sets prestige: two writes, each answered Yes.
    void editTwice() {
        openSample();
        screen_.answers = {true, true};
        units_.run(unitsCommand::unitAction(actionHealToTen), std::vector<std::int64_t>{1, 3});
        afterFirst_ = read(savePath);
        units_.run(unitsCommand::saveField(assignedField::prestige, "2000"), {});
        afterSecond_ = read(savePath);
        // Were two of these states equal, the later comparisons would pass without an undo having
        // written anything.
        ASSERT_NE(afterFirst_, sampleSave());
        ASSERT_NE(afterSecond_, afterFirst_);
        screen_.events.clear();
    }

    std::vector<std::uint8_t> afterFirst_;
    std::vector<std::uint8_t> afterSecond_;
};

TEST_F(unitsUndoTest, eachUndoPutsBackTheSaveBeforeTheLatestEditUntilNoneIsLeft) {
    editTwice();
    // One Yes for one undo: a further question would find the queue empty and fail the test.
    screen_.answers = {true};
    units_.undoLast(savePath);
    ASSERT_EQ(screen_.events.size(), 3u) << ::testing::PrintToString(screen_.events);
    const std::vector<std::string> lines{"GAME.SV1: prestige 2000 -> 1000"};
    EXPECT_EQ(screen_.events[0],
              "ask: " + previewText("GAME.SV1", lines, "This puts GAME.SV1 back as it was before its last edit."));
    // Slots 1, 3 and 81 have strength left and slot 2 has 0, hence 3 active and 1 destroyed.
    EXPECT_EQ(screen_.events[1], "status: Saved: Scenario 5, turn 4/12, 3 active, 1 destroyed.");
    // The 1 is the number of edits that can still be undone.
    EXPECT_EQ(screen_.events[2], "info: " + undoneText("GAME.SV1", 1));
    EXPECT_EQ(read(savePath), afterFirst_);
    EXPECT_EQ(units_.shown().bytes, afterFirst_);
    screen_.events.clear();

    screen_.answers = {true};
    units_.undoLast(savePath);
    ASSERT_EQ(screen_.events.size(), 3u) << ::testing::PrintToString(screen_.events);
    // Both healed slots come back in one undo, because a command is one step however many units it
    // changes.
    EXPECT_NE(screen_.events[0].find("GAME.SV1: slot 1 (Pz IIIJ) strength 10 -> 12\nGAME.SV1: slot 3 (Tiger) strength "
                                     "10 -> 7\n"),
              std::string::npos)
        << screen_.events[0];
    EXPECT_EQ(screen_.events[2], "info: Undone: GAME.SV1 is as it was before its last edit.");
    EXPECT_EQ(read(savePath), sampleSave());
    screen_.events.clear();

    // No answer is queued, so this also shows that an empty history asks nothing.
    units_.undoLast(savePath);
    EXPECT_EQ(screen_.events, std::vector<std::string>{"info: " + nothingToUndoText("GAME.SV1")});
    EXPECT_EQ(read(savePath), sampleSave());
    // Nothing of the undo stays on disk: the save and its backup of the first edit.
    EXPECT_EQ(files_.paths(), (std::vector<std::string>{savePath, std::string(savePath) + ".bak"}));
    // The backup still holds the bytes from before the first edit; neither the second edit nor the
    // undos replaced it.
    EXPECT_EQ(read(std::string(savePath) + ".bak"), sampleSave());
}

TEST_F(unitsUndoTest, aSaveChangedSinceItsLastEditIsKeptAndItsHistoryDropped) {
    editTwice();
    screen_.answers = {true};
    units_.undoLast(savePath);
    ASSERT_EQ(read(savePath), afterFirst_);
    screen_.events.clear();

    // The game saved over it.
    auto played = afterFirst_;
    // XOR with a nonzero value is sure to change the byte, so the file no longer matches what the
    // remaining step left.
    played[200] ^= 0x5A;
    files_.overwrite(savePath, played);
    units_.undoLast(savePath);
    EXPECT_EQ(screen_.events, std::vector<std::string>{"error: " + changedSinceEditText("GAME.SV1")});
    EXPECT_EQ(read(savePath), played);
    EXPECT_EQ(units_.shown().bytes, played);
    screen_.events.clear();

    // Put as it was, the save has no history left to undo.
    files_.overwrite(savePath, afterFirst_);
    // The bytes match the first edit's result again, so this message can come only from the
    // refusal having dropped the step.
    units_.undoLast(savePath);
    EXPECT_EQ(screen_.events, std::vector<std::string>{"info: " + nothingToUndoText("GAME.SV1")});
    EXPECT_EQ(read(savePath), afterFirst_);
}

TEST_F(unitsUndoTest, noOrAWriteWhileAskingLeavesTheSaveAsItIs) {
    editTwice();
    screen_.answers = {false};
    units_.undoLast(savePath);
    ASSERT_EQ(screen_.events.size(), 1u);
    EXPECT_EQ(read(savePath), afterSecond_);
    screen_.events.clear();

    const auto rewritten = testing::saveBuilder().scenario(5).turnsLeft(2).unitAt(1, {.strength = 4}).bytes();
    screen_.answers = {true};
    // The write lands after the question is put and before its Yes returns, so the save has to be
    // compared again after the answer.
    screen_.whileAsked = [&] { files_.overwrite(savePath, rewritten); };
    units_.undoLast(savePath);
    ASSERT_EQ(screen_.events.size(), 2u) << ::testing::PrintToString(screen_.events);
    EXPECT_EQ(screen_.events[1], "error: " + changedSinceEditText("GAME.SV1"));
    EXPECT_EQ(read(savePath), rewritten);
    EXPECT_TRUE(files_.temporaryPaths().empty());
}

// The restore adds a third step, from afterSecond_ to the sample, so the first undo reverses the
// restore and the second the prestige edit.
TEST_F(unitsUndoTest, aRestoreIsUndoneLikeAnEdit) {
    editTwice();
    screen_.answers = {true, true};
    units_.restoreOriginal(savePath);
    ASSERT_EQ(read(savePath), sampleSave());
    screen_.events.clear();
    screen_.answers = {true, true};
    units_.undoLast(savePath);
    EXPECT_EQ(read(savePath), afterSecond_);
    units_.undoLast(savePath);
    EXPECT_EQ(read(savePath), afterFirst_);
}

TEST_F(unitsUndoTest, withoutASelectionOrForABackupNothingIsUndone) {
    editTwice();
    units_.undoLast("");
    units_.undoLast(std::string(savePath) + ".bak");
    EXPECT_EQ(screen_.events, (std::vector<std::string>{"error: Select a saved game first using Browse.",
                                                        "error: " + std::string(backupChosenText)}));
    EXPECT_EQ(read(savePath), afterSecond_);
}

// Steps of a path must join up: b to c follows a to b, but d to a does not start at c, so one step
// remains for /x. The steps of /y are counted apart.
TEST(undoHistoryTest, aWriteThatStartsElsewhereForgetsTheStepsBeforeIt) {
    undoHistory history;
    const std::vector<std::uint8_t> a{1}, b{2}, c{3}, d{4};
    history.record("/x", a, b);
    history.record("/x", b, c);
    history.record("/y", a, d);
    EXPECT_EQ(history.steps("/x"), 2u);
    EXPECT_EQ(history.latest("/x")->after, c);
    // Something else wrote /x in between.
    history.record("/x", d, a);
    EXPECT_EQ(history.steps("/x"), 1u);
    EXPECT_EQ(history.latest("/x")->before, d);
    history.dropLatest("/x");
    EXPECT_EQ(history.latest("/x"), nullptr);
    EXPECT_EQ(history.steps("/y"), 1u);
    history.forget("/y");
    EXPECT_EQ(history.latest("/y"), nullptr);
}

}  // namespace
}  // namespace vorlitane
