/*
 * Runs restoreBackup against a fake file system that holds a save and its .bak, lists the
 * operations it was asked for, and can fail the n-th one or let another writer in before it. The
 * fixture supplies two valid saves of one game, so a test places them, restores, and compares
 * bytes, permissions, paths and leftover temporary files. Tests of refusals compare the exact
 * error text and check that the save kept its bytes. The sweeps at the end repeat a restore with a
 * fresh file system for each step, so a fault or a foreign write meets it at a different point
 * every time.
 */
#include "edit/restore_backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "edit/edit_file.h"
#include "support/fake_file_system.h"
#include "support/save_builder.h"

namespace vorlitane {
namespace {

using testing::fakeFileSystem;

const std::string savePath = "saves/GAME.SV1";
const std::string backupPath = "saves/GAME.SV1.bak";

class restoreBackupTest : public ::testing::Test {
protected:
    // One builder makes both saves, and its turn count is changed between the two bytes() calls,
    // so original_ and edited_ share the unit of strength 7 and differ by the turn. With 3 turns
    // left original_ stands at turn 10, and with 12 left edited_ stands at turn 1, so the edit
    // moved the game back.
    restoreBackupTest() : gameFiles_(testing::makeGameFiles()), data_(gameFiles_) {
        testing::saveBuilder save;
        save.turnsLeft(3).unitAt(1, {.strength = 7});
        original_ = save.bytes();
        edited_ = save.turnsLeft(12).bytes();
    }

    // Declared before data_ because members are initialised in this order and data_ is built from
    // it.
    memoryFileSet gameFiles_;
    gameData data_;
    std::vector<std::uint8_t> original_;
    std::vector<std::uint8_t> edited_;
    fakeFileSystem files_;
};

TEST_F(restoreBackupTest, putsTheBackupBackAndKeepsIt) {
    files_.putFile(savePath, edited_, 0640);
    files_.putFile(backupPath, original_, 0600);

    const auto restored = restoreBackup(savePath, files_, data_);

    ASSERT_TRUE(restored.ok()) << restored.err().text();
    EXPECT_EQ(restored->outcome, restoreOutcome::restored);
    EXPECT_EQ(files_.contents(savePath), original_);
    // The restored file takes the permissions of the save it replaces, 0640, and not the 0600 of
    // the backup its bytes came from.
    EXPECT_EQ(files_.modeOf(savePath), 0640u);
    EXPECT_EQ(files_.contents(backupPath), original_);
    EXPECT_TRUE(files_.temporaryPaths().empty());

    // Again: nothing to do, nothing written.
    files_.resetOperations();
    // The save now equals its backup byte for byte, which is an outcome of its own and not an
    // error.
    EXPECT_EQ(restoreBackup(savePath, files_, data_)->outcome, restoreOutcome::alreadyTheBackup);
    for (const char* write : {"createTemporary", "createExclusive", "rename", "renameNoReplace"}) {
        // The two iterators come from separate calls, so operations() has to return a reference to
        // one list for the count to be valid.
        EXPECT_EQ(std::count(files_.operations().begin(), files_.operations().end(), write), 0) << write;
    }
}

TEST_F(restoreBackupTest, bringsBackASaveThatIsGone) {
    files_.putFile(backupPath, original_, 0600);
    ASSERT_EQ(restoreBackup(savePath, files_, data_)->outcome, restoreOutcome::restored);
    EXPECT_EQ(files_.contents(savePath), original_);
    // With no save left to take permissions from, the new file gets 0644, again not the backup's
    // 0600.
    EXPECT_EQ(files_.modeOf(savePath), 0644u);
}

TEST_F(restoreBackupTest, aMissingOrInvalidBackupChangesNothing) {
    files_.putFile(savePath, edited_);
    const auto missing = restoreBackup(savePath, files_, data_);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.err().text(), "cannot read the backup: cannot read saves/GAME.SV1.bak: no such file");

    // Zeros read as scenario number 0, so this backup can be read but fails validation. The error
    // differs from the one above, which tells an unreadable backup from one that is no save.
    files_.putFile(backupPath, std::vector<std::uint8_t>(30000, 0));
    const auto invalid = restoreBackup(savePath, files_, data_);
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(invalid.err().text(),
              "the backup is not a valid save: scenario 0 is not supported by the built-in "
              "original-game database");
    EXPECT_EQ(files_.contents(savePath), edited_);
    // Comparing the whole list also shows that neither failed restore left a temporary file
    // behind.
    EXPECT_EQ(files_.paths(), (std::vector<std::string>{savePath, backupPath}));
}

// The backup is the save before the first edit: what the game saved since is
// what a restore would throw away, and the editor's own fields are not.
TEST_F(restoreBackupTest, playSinceTheBackupIsTheTurnsAndBytesNoEditWrites) {
    const auto save = [](std::uint8_t turnsLeft) {
        testing::saveBuilder builder;
        builder.turnsLeft(turnsLeft).unitAt(1, {.strength = 7, .fuel = 3});
        return builder;
    };
    const std::vector<std::uint8_t> backup = save(10).bytes();
    // Offsets below count from the record of unit 1. Bytes 31 and 35 are ones an edit may write,
    // and byte 5 is one it does not.
    const std::size_t record = save(10).recordOffset(1);
    // Takes the bytes by value, so the backup passed in stays as it was, and calls can be nested
    // to change two bytes.
    const auto changed = [&](std::vector<std::uint8_t> bytes, std::size_t offset, std::uint8_t value) {
        bytes.at(offset) = value;
        return bytes;
    };
    struct playCase {
        const char* name;
        std::vector<std::uint8_t> save;
        // Empty when a restore would lose nothing but edits, otherwise the words that describe the
        // loss.
        std::optional<std::string> lost;
    };
    // The turn in the messages is 13 less the turns left: the backup with 10 left is at turn 3, a
    // save with 8 left at turn 5. A later turn alone counts as no play, since the editor can set
    // it. It is mentioned once a foreign byte differs too, while an earlier turn is left out even
    // then. Saves of different lengths are not compared byte by byte, and the message gives the
    // backup's length first.
    const std::vector<playCase> cases = {
        {"the backup itself", backup, std::nullopt},
        {"the editor's fields", changed(changed(save(12).bytes(), record + 31, 10), record + 35, 9), std::nullopt},
        {"an earlier turn", save(11).bytes(), std::nullopt},
        // set turn=, Set Turn: the editor's own, however far on.
        {"a later turn", save(8).bytes(), std::nullopt},
        {"a byte no edit writes", changed(backup, record + 5, 0x5A),
         "1 other bytes differ, which no edit of this program writes"},
        {"a later turn and a byte no edit writes", changed(save(8).bytes(), record + 5, 0x5A),
         "the save is at turn 5, its backup at turn 3, and 1 other bytes differ, which no edit of this program "
         "writes"},
        {"an earlier turn and a byte no edit writes", changed(save(11).bytes(), record + 5, 0x5A),
         "1 other bytes differ, which no edit of this program writes"},
        {"another game", testing::saveBuilder(backup.size() + 10).turnsLeft(10).unitAt(1).bytes(),
         "the save is no longer comparable with its backup (the two saves differ in length (" +
             std::to_string(backup.size()) + " and " + std::to_string(backup.size() + 10) + " bytes): not one game)"},
    };
    for (const playCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(playSinceBackup(test.save, backup, data_), test.lost);
    }
}

// A restore refuses to throw that play away unless told to, in a dry run
// too, and then writes nothing.
TEST_F(restoreBackupTest, playSinceTheBackupIsRestoredOverOnlyWhenDiscarded) {
    auto played = edited_;
    // Flipping all the bits changes the byte whatever it held, so exactly one byte that no edit
    // writes differs. The save is at turn 1 and the backup at turn 10, so the message has no turn
    // in it.
    played[testing::saveBuilder().recordOffset(1) + 5] ^= 0xFF;
    files_.putFile(savePath, played, 0640);
    files_.putFile(backupPath, original_, 0600);

    for (const editMode mode : {editMode::write, editMode::dryRun}) {
        const auto refused = restoreBackup(savePath, files_, data_, mode);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.err().code(), errorCode::laterPlay);
        EXPECT_EQ(refused.err().text(),
                  "restoring would throw away more than this program's edits: 1 other bytes differ, which no edit of "
                  "this program writes (the game saved over it since?)");
    }
    // Counted after both refusals, so it covers the real run as well as the dry run.
    EXPECT_EQ(std::count(files_.operations().begin(), files_.operations().end(), "createTemporary"), 0);
    EXPECT_EQ(files_.contents(savePath), played);

    // The same call with laterPlay::discard goes through, so the refusal came from the foreign
    // byte and from nothing else in the setup.
    const auto restored = restoreBackup(savePath, files_, data_, editMode::write, laterPlay::discard);
    ASSERT_TRUE(restored.ok()) << restored.err().text();
    EXPECT_EQ(files_.contents(savePath), original_);
}

// A save whose turn the editor moved on (set turn=28 on a save at turn 23)
// holds no play: it is put back without being told to discard anything.
TEST_F(restoreBackupTest, aTurnTheEditorSetIsPutBackWithoutForce) {
    testing::saveBuilder save;
    save.turnsLeft(12).unitAt(1, {.strength = 7});
    const std::vector<std::uint8_t> atTurn1 = save.bytes();
    // Changes the builder after atTurn1 was taken from it, so the two saves differ by the turn: 12
    // turns left is turn 1, 3 left is turn 10.
    const std::vector<std::uint8_t> atTurn10 = save.turnsLeft(3).bytes();
    files_.putFile(savePath, atTurn10, 0640);
    files_.putFile(backupPath, atTurn1, 0600);

    const auto restored = restoreBackup(savePath, files_, data_);

    ASSERT_TRUE(restored.ok()) << restored.err().text();
    EXPECT_TRUE(restored->written);
    EXPECT_EQ(files_.contents(savePath), atTurn1);
}

// Restoring shares the edit's guards: a read-only save is refused before
// anything is written, as an edit refuses it.
TEST_F(restoreBackupTest, aReadOnlySaveIsRefusedAndLeftAlone) {
    // Mode 0444 has no write bit. On POSIX systems a rename over such a file would succeed, since
    // it needs write permission on the folder and not on the file, so the refusal has to come from
    // a check of the mode.
    files_.putFile(savePath, edited_, 0444);
    files_.putFile(backupPath, original_, 0600);
    const auto restored = restoreBackup(savePath, files_, data_);
    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(restored.err().text(), "could not replace save file: replace saves/GAME.SV1: the file is read-only");
    EXPECT_EQ(files_.contents(savePath), edited_);
}

// Another edit under way in the folder: nothing is read or written.
TEST_F(restoreBackupTest, aHeldFolderLockTurnsTheRestoreAway) {
    files_.putFile(savePath, edited_, 0640);
    files_.putFile(backupPath, original_, 0600);
    files_.holdFolderLock("saves");

    const auto restored = restoreBackup(savePath, files_, data_);

    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(restored.err().text(), "another edit of a save in this folder is under way; nothing was written");
    // The complete list of operations: links are followed first, then the lock is tried, and a
    // lock held elsewhere ends the restore before it opens the save or the backup.
    EXPECT_EQ(files_.operations(), (std::vector<std::string>{"followLinks", "lockFolder"}));
    EXPECT_EQ(files_.contents(savePath), edited_);
}

// A dry run refuses what the real run refuses, in its words, and leaves the
// files as they were: a read-only save, another edit under way, and a folder
// that takes no new file (the fifth step of both runs makes the first one).
TEST_F(restoreBackupTest, aDryRunRefusesWhereTheRestoreWould) {
    struct refusalCase {
        const char* name;
        bool saveThere;
        std::uint32_t saveMode;
        bool lockHeld;
        bool noNewFile;
    };
    const refusalCase cases[] = {
        {"a read-only save", true, 0444, false, false},
        {"the folder locked by another edit", true, 0640, true, false},
        {"a folder that takes no new file", true, 0640, false, true},
        {"a folder that takes no new file, the save gone", false, 0640, false, true},
    };
    for (const refusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled by the real run and compared by the dry run, so editMode::write must stay first
        // in the list below. The other way round, the dry run would be compared with an empty
        // value.
        std::optional<std::string> realError;
        for (const editMode mode : {editMode::write, editMode::dryRun}) {
            fakeFileSystem files;
            if (c.saveThere) {
                files.putFile(savePath, edited_, c.saveMode);
            }
            files.putFile(backupPath, original_, 0600);
            if (c.lockHeld) {
                files.holdFolderLock("saves");
            }
            if (c.noNewFile) {
                // The 5 is tied to the order of operations in a restore. Adding or removing one
                // before the first new file is made means changing this number, or the failure
                // hits another step.
                files.failOperation(
                    5, error("create saves/.vorlitane-1.tmp: read-only file system", errorCode::accessDenied));
            }
            const auto before = files.paths();

            const auto restored = restoreBackup(savePath, files, data_, mode);

            ASSERT_FALSE(restored.ok()) << (mode == editMode::dryRun ? "dry run" : "real run");
            if (mode == editMode::write) {
                realError = restored.err().text();
            } else {
                EXPECT_EQ(restored.err().text(), realError);
            }
            EXPECT_EQ(files.paths(), before);
            // For the case without a save the expected value is an empty optional, so a refused
            // restore must not have created one either.
            EXPECT_EQ(files.contents(savePath),
                      c.saveThere ? std::optional(edited_) : std::optional<std::vector<std::uint8_t>>());
            // A refusal has to close what it opened, on the early return paths too.
            EXPECT_EQ(files.openFiles(), 0u);
        }
    }
}

// The game saving while the backup is put back: its save is kept, whether it
// rewrote the save (even within one clock tick) or saved where none was.
TEST_F(restoreBackupTest, aSaveWrittenDuringTheRestoreIsKept) {
    // The other writer's save differs from edited_ in its last byte and has the same length, so
    // the size alone cannot show that the file changed.
    const std::vector<std::uint8_t> theirs = [&] {
        auto bytes = edited_;
        bytes.back() ^= 0xFF;
        return bytes;
    }();
    struct writer {
        const char* name;
        bool saveExists;
        // Decides whether the fake file system offers hard links, which can change the operations
        // a restore uses to put the file in place. The steps are therefore recorded afresh for
        // each writer.
        bool hardLinks;
        std::function<void(fakeFileSystem&)> write;
    };
    const writer writers[] = {
        {"rewritten in place", true, true, [&](fakeFileSystem& files) { files.overwrite(savePath, theirs); }},
        {"rewritten within one clock tick", true, true,
         [&](fakeFileSystem& files) { files.overwriteWithinOneTick(savePath, theirs); }},
        {"saved where the save was gone", false, true, [&](fakeFileSystem& files) { files.putFile(savePath, theirs); }},
        {"saved where the save was gone, without hard links", false, false,
         [&](fakeFileSystem& files) { files.putFile(savePath, theirs); }},
    };
    for (const writer& w : writers) {
        // The operations of an undisturbed restore tell where the writer may come in.
        std::vector<std::string> steps;
        {
            fakeFileSystem files;
            files.useHardLinks(w.hardLinks);
            if (w.saveExists) {
                files.putFile(savePath, edited_, 0640);
            }
            files.putFile(backupPath, original_, 0600);
            ASSERT_TRUE(restoreBackup(savePath, files, data_).ok()) << w.name;
            // Positions in this list count from 0, while beforeOperation and failOperation count
            // from 1.
            steps = files.operations();
        }
        const auto firstAfterRead =
            std::find(steps.begin(), steps.end(), "createTemporary") - steps.begin();  // the save was read
        // Despite its name this is the position of the move itself. A move must be in the list,
        // because the position is used as an index right below.
        const auto lastBeforeMove =
            std::find_if(steps.begin(), steps.end(),
                         [](const std::string& name) { return name == "rename" || name == "renameNoReplace"; }) -
            steps.begin();
        // A move that never replaces checks at the very step; a rename is
        // checked the step before it.
        const auto end =
            lastBeforeMove + (steps[static_cast<std::size_t>(lastBeforeMove)] == "renameNoReplace" ? 1 : 0);
        // With the move at position 9, a plain rename is tried with the writer coming in before
        // positions up to 8, and renameNoReplace up to 9. Before a plain rename itself nothing
        // could notice the writer any more, so that step is left out.
        for (auto step = firstAfterRead; step < end; ++step) {
            SCOPED_TRACE(std::string(w.name) + " before " + steps[static_cast<std::size_t>(step)]);
            fakeFileSystem files;
            files.useHardLinks(w.hardLinks);
            if (w.saveExists) {
                files.putFile(savePath, edited_, 0640);
            }
            files.putFile(backupPath, original_, 0600);
            // Adds 1 to turn the list position into an operation number: position 4 is the fifth
            // operation.
            files.beforeOperation(static_cast<std::size_t>(step) + 1, [&] { w.write(files); });

            const auto restored = restoreBackup(savePath, files, data_);

            ASSERT_FALSE(restored.ok());
            EXPECT_EQ(restored.err().text(), "the save changed while it was being edited; nothing was written");
            // The writer's bytes must survive, not merely some whole save: edited_ or original_
            // here would mean that the other save was lost.
            EXPECT_EQ(files.contents(savePath), theirs);
            EXPECT_EQ(files.contents(backupPath), original_);
            EXPECT_TRUE(files.temporaryPaths().empty());
        }
    }
}

TEST_F(restoreBackupTest, aBackupIsNotRestoredOverItself) {
    files_.putFile(backupPath, original_, 0600);
    // The backup's own path is given as the save, and the refusal has a code of its own, so
    // callers need not compare its text.
    const auto restored = restoreBackup(backupPath, files_, data_);
    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(restored.err().code(), errorCode::isBackup);
    EXPECT_EQ(files_.paths(), std::vector<std::string>{backupPath});
}

// Whichever step fails, the save is the edited one or the restored one in
// full, the backup is untouched, and no temporary file stays.
TEST_F(restoreBackupTest, aFailureAtAnyStepLeavesTheSaveWholeAndNoTemporaryFile) {
    // Has no upper bound because the number of operations is not known beforehand. The end of the
    // body leaves the loop once n lies past the last operation.
    for (std::size_t n = 1;; ++n) {
        fakeFileSystem files;
        files.putFile(savePath, edited_, 0640);
        files.putFile(backupPath, original_, 0600);
        files.failOperation(n, error("injected failure"));

        const auto restored = restoreBackup(savePath, files, data_);

        EXPECT_TRUE(files.contents(savePath) == edited_ || files.contents(savePath) == original_) << n;
        EXPECT_EQ(files.contents(backupPath), original_) << n;
        EXPECT_TRUE(files.temporaryPaths().empty()) << n;
        // The result has to agree with the disk: an error means that the save still holds the
        // edited bytes. A fault after the move must therefore not be reported as a failed restore.
        if (!restored.ok()) {
            EXPECT_EQ(files.contents(savePath), edited_) << n;
            EXPECT_NE(restored.err().text().find("injected failure"), std::string::npos) << n;
        }
        // If a restore takes 12 operations, the fault set for n = 13 never happens. That run must
        // succeed, and it shows that each step from 1 to 12 was tried.
        if (n > files.operations().size()) {
            EXPECT_TRUE(restored.ok());
            break;
        }
    }
}

}  // namespace
}  // namespace vorlitane
