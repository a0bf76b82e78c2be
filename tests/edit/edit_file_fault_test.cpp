// editFile against an in-memory file system that fails or crashes at every
// step: whatever happens, the save is the old or the new one in full, the
// backup is absent or the original in full, and no temporary file stays.
#include "edit/edit_file.h"
#include "edit/restore_backup.h"
#include "platform/safe_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_file_system.h"
#include "support/save_builder.h"

namespace vorlitane {
namespace {

using testing::fakeFileSystem;

const std::string savePath = "saves/GAME.SV1";
const std::string backupPath = "saves/GAME.SV1.bak";
// Differs from the 0600 expected of a new backup and the 0644 of an older one, so a mixed-up mode
// is noticed.
constexpr std::uint32_t saveMode = 0640;

// What a failure of one step of an edit must end in.
enum class outcome {
    openError,     // "cannot open saved game: <failure>"
    lockError,     // "cannot lock the save's folder: <failure>"
    checkError,    // "cannot check backup: <failure>"
    backupError,   // "cannot create backup: <failure>"
    unchanged,     // the failure itself
    replaceError,  // "could not replace save file: <failure>"
    ignored,       // the edit succeeds all the same
    leftBehind,    // the same, but the temporary file it could not remove stays
};

// One file system call of an edit, under the name the fake records for it. Its place in the list,
// counted from 1, is the number the fault tests pass to the fake.
struct step {
    const char* operation;
    outcome onFailure;
};

// A starting state together with the exact calls a successful edit makes from it. The flags
// configure the fake; `steps` must match them, since the fault tests take their step numbers from
// it.
struct scenario {
    const char* name;
    bool backupExists;
    bool hardLinks;
    bool windowsRules;
    std::vector<step> steps;  // the operations of a successful edit, in order
};

// The new bytes are written, flushed and closed under a temporary name before the rename, so the
// save's own name leads to the old or the new content in full. The second read of the save comes
// after that slow work and right before the rename, which keeps the gap between check and
// replacement short.
const std::vector<step> replaceSteps = {
    {"createTemporary", outcome::unchanged},
    {"setOwner", outcome::ignored},
    {"setMode", outcome::ignored},
    {"write", outcome::unchanged},
    {"flush", outcome::unchanged},
    {"close", outcome::unchanged},
    {"readFile", outcome::replaceError},  // is the save still the file that was read?
    {"rename", outcome::replaceError},
    {"flushFolder", outcome::ignored},  // the save is replaced: saying otherwise would be wrong
    {"remove", outcome::ignored},       // the temporary name, gone already
    {"close", outcome::ignored},        // the folder's lock
};

// Puts the backup's steps between the four opening steps and the replacement. With the 9 linked
// steps an edit has 4 + 9 + 11 = 24 calls; with an existing backup, and so no backup steps, it has
// 15.
std::vector<step> edit(std::vector<step> backupSteps) {
    std::vector<step> steps = {{"followLinks", outcome::openError},
                               {"lockFolder", outcome::lockError},
                               {"readFile", outcome::openError},
                               {"readInfo", outcome::checkError}};
    steps.insert(steps.end(), backupSteps.begin(), backupSteps.end());
    steps.insert(steps.end(), replaceSteps.begin(), replaceSteps.end());
    return steps;
}

// The backup is completed under a temporary name and then moved, so its own name appears with the
// whole content or not at all. The move must refuse an existing target, or it could overwrite an
// older backup.
const std::vector<step> linkedBackup = {
    {"createTemporary", outcome::backupError}, {"setOwner", outcome::ignored},    {"setMode", outcome::ignored},
    {"write", outcome::backupError},           {"flush", outcome::backupError},   {"close", outcome::backupError},
    {"renameNoReplace", outcome::backupError}, {"flushFolder", outcome::ignored}, {"remove", outcome::ignored},
};

// Where the move without replacement is not available, the edit tries it first and then creates
// the backup directly under its own name. A failure injected into the move is of another kind: it
// ends the edit instead of leading to this second way.
std::vector<step> writtenBackup() {
    // Drops flushFolder and remove from the end of the linked list, because here they come after
    // the second write.
    std::vector<step> steps(linkedBackup.begin(), linkedBackup.end() - 2);  // until renameNoReplace
    // The temporary file was not moved this time, so the last remove has a real file to delete.
    // That is why its failure leaves something behind, while in the linked list the name is
    // already gone.
    steps.insert(steps.end(), {{"createExclusive", outcome::backupError},
                               {"write", outcome::backupError},
                               {"flush", outcome::backupError},
                               {"close", outcome::backupError},
                               {"flushFolder", outcome::ignored},
                               {"remove", outcome::leftBehind}});
    return steps;
}

// Three starting states under two sets of rules, six in all. The first one must stay the plain
// first edit under POSIX rules: the test with another program writing takes it by position.
std::vector<scenario> scenarios() {
    std::vector<scenario> all;
    for (bool windows : {false, true}) {
        all.push_back({"first edit", false, true, windows, edit(linkedBackup)});
        all.push_back({"backup exists", true, true, windows, edit({})});
        all.push_back({"first edit without hard links", false, false, windows, edit(writtenBackup())});
    }
    return all;
}

std::string describe(const scenario& s) {
    return std::string(s.name) + (s.windowsRules ? ", Windows rules" : ", POSIX rules");
}

// Keeps order and repeats, so the result can be compared directly with the fake's record of
// operations.
std::vector<std::string> operationNames(const std::vector<step>& steps) {
    std::vector<std::string> names;
    for (const auto& s : steps) {
        names.emplace_back(s.operation);
    }
    return names;
}

class editFileFaultTest : public ::testing::Test {
protected:
    // The unit at strength 7 is the one that healing to ten changes; the other is at 10 already.
    // That is where the count of 1 in the tests below comes from.
    editFileFaultTest() : gameFiles_(testing::makeGameFiles()), data_(gameFiles_) {
        testing::saveBuilder save;
        save.turnsLeft(3).unitAt(1, {.strength = 7}).unitAt(2, {.strength = 10});
        original_ = save.bytes();
        auto edited = transformSave(original_, actionHealToTen, data_);
        // The ASSERT macros cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(edited.ok());
        // The expected bytes come from transformSave directly, so these tests judge how the file
        // is handled, not what the action does.
        edited_ = edited->bytes;
    }

    // Not GoogleTest's SetUp, which has a capital letter and no parameters: tests call this
    // themselves, with a new fake file system for each run.
    void setUp(fakeFileSystem& files, const scenario& s) const {
        files.useWindowsRules(s.windowsRules);
        files.useHardLinks(s.hardLinks);
        files.putFile(savePath, original_, saveMode);
        if (s.backupExists) {
            // These bytes are no valid save, so the edit has to leave an existing backup alone
            // whatever it contains.
            files.putFile(backupPath, olderBackup_, 0644);
        }
    }

    result<std::int64_t> runEdit(fakeFileSystem& files) { return editFile(savePath, actionHealToTen, files, data_); }

    // What every way out must leave behind, success or failure.
    void expectNothingLeftOpenOrBehind(const fakeFileSystem& files) const {
        // Compared with an empty list instead of asking for emptiness, so that a failure prints
        // the names of the files left over.
        EXPECT_EQ(files.temporaryPaths(), std::vector<std::string>{});
        EXPECT_EQ(files.openFiles(), 0u);
        EXPECT_EQ(files.handleMisuses(), 0);
    }

    // The backup is what stood there before, or the original in full.
    void expectSoundBackup(const fakeFileSystem& files, const scenario& s, bool mustExist) const {
        // `mustExist` plays no part here: a backup that was there at the start has to be there at
        // the end, with its old bytes.
        if (s.backupExists) {
            EXPECT_EQ(files.contents(backupPath), olderBackup_);
            return;
        }
        // Checks both directions: with `mustExist` false, even a partial backup under the final
        // name is a failure.
        ASSERT_EQ(files.exists(backupPath), mustExist);
        if (mustExist) {
            EXPECT_EQ(files.contents(backupPath), original_);
            // A new backup is open to its owner alone, although the save has mode 0640.
            EXPECT_EQ(files.modeOf(backupPath), 0600u);
        }
    }

    // Declared before data_, which is built from it during construction.
    memoryFileSet gameFiles_;
    gameData data_;
    std::vector<std::uint8_t> original_;
    std::vector<std::uint8_t> edited_;
    const std::vector<std::uint8_t> olderBackup_ = {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};
};

TEST_F(editFileFaultTest, aSuccessfulEditTakesTheseStepsAndKeepsTheSaveMode) {
    for (const auto& s : scenarios()) {
        SCOPED_TRACE(describe(s));
        fakeFileSystem files;
        setUp(files, s);

        auto edited = runEdit(files);

        ASSERT_TRUE(edited.ok()) << edited.err().text();
        EXPECT_EQ(*edited, 1);
        // Compares the whole sequence. A call added to or moved within the edit must be entered in
        // the step lists too, or the numbers used by the fault tests point at other calls.
        EXPECT_EQ(files.operations(), operationNames(s.steps));
        EXPECT_EQ(files.contents(savePath), edited_);
        EXPECT_EQ(files.modeOf(savePath), saveMode);
        expectSoundBackup(files, s, true);
        expectNothingLeftOpenOrBehind(files);
    }
}

TEST_F(editFileFaultTest, aFailureAtAnyStepEndsInItsErrorWithTheSaveWholeAndNoTemporaryFile) {
    for (const auto& s : scenarios()) {
        // The fake counts operations from 1, the vector from 0, hence n - 1 in the next line.
        for (std::size_t n = 1; n <= s.steps.size(); ++n) {
            const step& failing = s.steps[n - 1];
            SCOPED_TRACE(describe(s) + ": failing step " + std::to_string(n) + ", " + failing.operation);
            fakeFileSystem files;
            setUp(files, s);
            const error injected("injected failure of step " + std::to_string(n), errorCode::accessDenied);
            files.failOperation(n, injected);

            auto edited = runEdit(files);

            // Stays empty for a failure that is passed on as it is and for those the edit
            // survives.
            std::string prefix;
            switch (failing.onFailure) {
            case outcome::openError:
                prefix = "cannot open saved game";
                break;
            case outcome::lockError:
                prefix = "cannot lock the save's folder";
                break;
            case outcome::checkError:
                prefix = "cannot check backup";
                break;
            case outcome::backupError:
                prefix = "cannot create backup";
                break;
            case outcome::replaceError:
                prefix = "could not replace save file";
                break;
            case outcome::unchanged:
            case outcome::ignored:
            case outcome::leftBehind:
                break;
            }
            // Both outcomes are failures after which the edit still reports success, because the
            // new save is in place or will be.
            const bool succeeds = failing.onFailure == outcome::ignored || failing.onFailure == outcome::leftBehind;
            if (succeeds) {
                ASSERT_TRUE(edited.ok()) << edited.err().text();
                EXPECT_EQ(*edited, 1);
                EXPECT_EQ(files.contents(savePath), edited_);
            } else {
                ASSERT_FALSE(edited.ok());
                const error& failure = edited.err();
                if (prefix.empty()) {
                    // Passed on unwrapped: the same text and no cause beneath it.
                    EXPECT_EQ(failure.text(), injected.text());
                    EXPECT_EQ(failure.cause(), nullptr);
                } else {
                    // Wrapped: the step's own words, a colon and the injected text, with the
                    // original error kept as the cause.
                    EXPECT_EQ(failure.text(), prefix + ": " + injected.text());
                    ASSERT_NE(failure.cause(), nullptr);
                    EXPECT_EQ(failure.cause()->text(), injected.text());
                }
                // The code survives the wrapping, so a caller can test it without walking down to
                // the cause.
                EXPECT_EQ(failure.code(), errorCode::accessDenied);
                EXPECT_EQ(files.contents(savePath), original_);
                EXPECT_EQ(files.modeOf(savePath), saveMode);
            }
            // Up to this point no finished backup may exist. This covers the backup written in
            // place as well: if its write, flush or close fails, the partial file must be removed
            // again. Failures after it leave the finished backup standing, although the save was
            // not replaced.
            const bool failedBeforeBackup =
                failing.onFailure == outcome::openError || failing.onFailure == outcome::lockError ||
                failing.onFailure == outcome::checkError || failing.onFailure == outcome::backupError;
            expectSoundBackup(files, s, !failedBeforeBackup);
            if (failing.onFailure == outcome::leftBehind) {
                // The one file left is the backup's temporary file, whose removal was made to
                // fail.
                EXPECT_EQ(files.temporaryPaths().size(), 1u);
                EXPECT_EQ(files.openFiles(), 0u);
            } else {
                expectNothingLeftOpenOrBehind(files);
            }
        }
    }
}

TEST_F(editFileFaultTest, aCrashAtAnyStepLeavesOldOrNewSaveAndASoundBackupForTheNextEdit) {
    for (const auto& s : scenarios()) {
        if (!s.hardLinks) {
            continue;  // without links the backup is written in place: a crash can leave it partial
        }
        // Crashes once after every step, the last one included, where the edit is already
        // complete.
        for (std::size_t n = 1; n <= s.steps.size(); ++n) {
            SCOPED_TRACE(describe(s) + ": crash after step " + std::to_string(n) + ", " + s.steps[n - 1].operation);
            fakeFileSystem files;
            setUp(files, s);
            files.crashAfterOperation(n);

            // What the edit returns after a crash has no meaning; what counts is the state of the
            // files after the restart.
            static_cast<void>(runEdit(files));
            // Makes sure that step n was reached. Without this the loop could pass without a
            // single crash.
            ASSERT_TRUE(files.crashed());
            files.restart();

            const auto save = files.contents(savePath);
            // Both contents are allowed at every step, since the test does not fix at which one
            // the new save becomes lasting. A mixture or a shortened file is what it rules out.
            EXPECT_TRUE(save == original_ || save == edited_) << "the save is damaged";
            if (s.backupExists) {
                EXPECT_EQ(files.contents(backupPath), olderBackup_);
            } else if (files.exists(backupPath)) {
                EXPECT_EQ(files.contents(backupPath), original_);
            }

            // The player tries again after the machine is back.
            auto again = runEdit(files);
            ASSERT_TRUE(again.ok()) << again.err().text();
            EXPECT_EQ(files.contents(savePath), edited_);
            // A run with nothing to change writes no backup. So when the crash left the new save
            // in place, the backup must have survived with it, which holds only if the backup is
            // made lasting before the save is replaced.
            expectSoundBackup(files, s, true);
            // Temporary files are not checked, because a crashed run has no chance to remove its
            // own.
            EXPECT_EQ(files.openFiles(), 0u);
        }
    }
}

TEST_F(editFileFaultTest, aBackupThatAppearsDuringTheEditIsLeftAloneAndTheEditStops) {
    struct race {
        const char* name;
        bool hardLinks;
        std::size_t appearsBeforeStep;
    };
    // The numbers follow from the step lists: four opening steps, then renameNoReplace as the
    // seventh backup step is 11, and createExclusive after it is 12. They have to be adapted when
    // steps are added before them.
    const race races[] = {
        {"before the temporary file is moved to the backup's name", true, 11},
        {"before the backup is created in place", false, 12},
    };
    for (const auto& r : races) {
        SCOPED_TRACE(r.name);
        fakeFileSystem files;
        files.useHardLinks(r.hardLinks);
        files.putFile(savePath, original_, saveMode);
        const std::vector<std::uint8_t> theirs = {'t', 'h', 'e', 'i', 'r', 's'};
        // Runs between two operations of the edit, after the check that found no backup, so that
        // only the call that claims the name can notice the new file.
        files.beforeOperation(r.appearsBeforeStep, [&] { files.putFile(backupPath, theirs); });

        auto edited = runEdit(files);

        ASSERT_FALSE(edited.ok());
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(edited.err().text().rfind("cannot create backup: ", 0), 0u) << edited.err().text();
        ASSERT_NE(edited.err().cause(), nullptr);
        // Both ways of claiming the name must report an existing file instead of replacing it.
        EXPECT_EQ(edited.err().cause()->code(), errorCode::alreadyExists);
        EXPECT_EQ(files.contents(backupPath), theirs);
        EXPECT_EQ(files.contents(savePath), original_);
        expectNothingLeftOpenOrBehind(files);
    }
}

// Another program (the game, a second editor) writing the save after it was
// read: replacing it would undo that write.
TEST_F(editFileFaultTest, aSaveWrittenByAnotherProgramDuringTheEditIsNotReplaced) {
    const std::vector<std::uint8_t> theirs = [&] {
        auto bytes = original_;
        // Flips the last byte and keeps the length, so the size cannot give the change away.
        bytes.back() ^= 0xFF;
        return bytes;
    }();
    // The rows together fix how a change is recognised. A new file under the save's name stops the
    // edit even when its bytes are equal, so the identity of the file counts. A rewrite within one
    // clock tick stops it too, so time and size are not enough and the bytes are compared. A
    // rewrite in place with equal bytes loses nothing, and the edit goes on.
    struct writer {
        const char* name;
        std::function<void(fakeFileSystem&)> write;
        std::string expected;
        // Without a value the save must be gone: the edit may not bring back a file that was
        // removed.
        std::optional<std::vector<std::uint8_t>> left;  // the save afterwards
    };
    const std::string changed = "the save changed while it was being edited; nothing was written";
    // An empty `expected`: nothing the other program wrote is lost, and the edit goes on.
    const std::vector<writer> writers = {
        {"replaced by a new file", [&](fakeFileSystem& files) { files.putFile(savePath, theirs, saveMode); }, changed,
         theirs},
        {"replaced by a new file with the same bytes",
         [&](fakeFileSystem& files) { files.putFile(savePath, original_, saveMode); }, changed, original_},
        {"rewritten in place", [&](fakeFileSystem& files) { files.overwrite(savePath, theirs); }, changed, theirs},
        {"rewritten in place, same size, within one clock tick",
         [&](fakeFileSystem& files) { files.overwriteWithinOneTick(savePath, theirs); }, changed, theirs},
        {"rewritten in place with the same bytes", [&](fakeFileSystem& files) { files.overwrite(savePath, original_); },
         "", edited_},
        {"removed", [&](fakeFileSystem& files) { static_cast<void>(files.remove(savePath)); },
         "could not replace save file: cannot read " + savePath + ": no such file", std::nullopt},
    };
    // The plain first edit has the longest way from read to rename among the scenarios with hard
    // links, as it also makes the backup.
    const scenario firstEdit = scenarios().front();
    const auto names = operationNames(firstEdit.steps);
    // Finds the first of the two reads, at index 2. The search for "rename" below compares whole
    // names and so passes over renameNoReplace.
    const auto read = std::find(names.begin(), names.end(), "readFile") - names.begin();
    const auto replace = std::find(names.begin(), names.end(), "rename") - names.begin();
    for (const writer& w : writers) {
        // Just after the read, and at every step up to the check before the rename.
        for (auto step = read + 1; step < replace; ++step) {
            SCOPED_TRACE(std::string(w.name) + " before " + names[static_cast<std::size_t>(step)] + ", step " +
                         std::to_string(step + 1));
            fakeFileSystem files;
            setUp(files, firstEdit);
            files.beforeOperation(static_cast<std::size_t>(step) + 1, [&] { w.write(files); });

            auto edited = runEdit(files);

            if (w.expected.empty()) {
                EXPECT_TRUE(edited.ok()) << edited.err().text();
            } else {
                ASSERT_FALSE(edited.ok());
                EXPECT_EQ(edited.err().text(), w.expected);
            }
            EXPECT_EQ(files.contents(savePath), w.left);
            // Holds even when the other program wrote before the backup was begun, so the backup
            // must come from the bytes read at the start and not from a second look at the file.
            EXPECT_EQ(files.contents(backupPath), original_);
            expectNothingLeftOpenOrBehind(files);
        }
    }
}

TEST_F(editFileFaultTest, aSecondEditInTheSameFolderIsTurnedAwayBeforeItReads) {
    fakeFileSystem files;
    files.putFile(savePath, original_, saveMode);
    // Stands for another edit that holds the lock of the folder of savePath.
    files.holdFolderLock("saves");

    auto edited = runEdit(files);

    ASSERT_FALSE(edited.ok());
    EXPECT_EQ(edited.err().text(), "another edit of a save in this folder is under way; nothing was written");
    EXPECT_EQ(edited.err().code(), errorCode::busy);
    // The edit stops before readFile, and there is no close, as no lock was obtained.
    EXPECT_EQ(files.operations(), (std::vector<std::string>{"followLinks", "lockFolder"}));
    // The wait for the lock is the limit set by folderLockWait, so a held lock ends in a refusal.
    EXPECT_EQ(files.lastLockWait(), folderLockWait);
    EXPECT_EQ(files.contents(savePath), original_);
    EXPECT_FALSE(files.exists(backupPath));
}

TEST_F(editFileFaultTest, onAFileSystemWithoutLocksTheEditGoesOnUnlocked) {
    fakeFileSystem files;
    files.putFile(savePath, original_, saveMode);
    // A file system that has no locks is not the same as a lock that fails: an injected failure of
    // lockFolder ends the edit, while this one goes on.
    files.useLocks(false);

    auto edited = runEdit(files);

    ASSERT_TRUE(edited.ok()) << edited.err().text();
    EXPECT_EQ(files.contents(savePath), edited_);
    EXPECT_EQ(files.contents(backupPath), original_);
    expectNothingLeftOpenOrBehind(files);
}

TEST_F(editFileFaultTest, aLinkIsFollowedAndTheFileItNamesIsEditedBesideItself) {
    fakeFileSystem files;
    files.putFile("real/GAME.SV1", original_, saveMode);
    files.putLink(savePath, "real/GAME.SV1");

    // Called directly instead of through runEdit, because its result also names the file that was
    // edited.
    auto edited = editSave(savePath, actionHealToTen, files, data_);

    ASSERT_TRUE(edited.ok()) << edited.err().text();
    EXPECT_EQ(edited->changes, 1);
    EXPECT_EQ(edited->savePath, "real/GAME.SV1");
    EXPECT_EQ(files.contents("real/GAME.SV1"), edited_);
    // The backup stands beside the file itself, not beside the link, so it belongs to the same
    // save whichever name was used to reach it.
    EXPECT_EQ(files.contents("real/GAME.SV1.bak"), original_);
    EXPECT_FALSE(files.exists(backupPath));
    expectNothingLeftOpenOrBehind(files);
}

TEST_F(editFileFaultTest, readOnlyAndOpenSavesAreRefusedAlikeOnBothRules) {
    struct refusedCase {
        const char* name;
        bool windowsRules;
        std::uint32_t mode;
        bool heldOpen;
        bool backupMade;  // a read-only save is refused before anything is written
    };
    // Mode 0464 lets the group write but not the owner, so the owner's bit decides. The read-only
    // rows are refused right after the save is read. The save held open is noticed only when it is
    // to be replaced, and by then the backup has been made.
    const refusedCase cases[] = {
        {"a read-only save on Windows", true, 0444, false, false},
        {"a read-only save on POSIX", false, 0444, false, false},
        {"a save without owner write on POSIX", false, 0464, false, false},
        {"a save held open by another program on Windows", true, 0644, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakeFileSystem files;
        files.useWindowsRules(c.windowsRules);
        files.putFile(savePath, original_, c.mode);
        if (c.heldOpen) {
            files.holdOpen(savePath);
        }

        auto edited = runEdit(files);

        ASSERT_FALSE(edited.ok());
        EXPECT_EQ(edited.err().text().rfind("could not replace save file: ", 0), 0u) << edited.err().text();
        ASSERT_NE(edited.err().cause(), nullptr);
        EXPECT_EQ(edited.err().cause()->code(), errorCode::accessDenied);
        EXPECT_EQ(files.contents(savePath), original_);
        // The edit may not get round a read-only save by changing its mode.
        EXPECT_EQ(files.modeOf(savePath), c.mode);
        EXPECT_EQ(files.exists(backupPath), c.backupMade);
        EXPECT_EQ(files.temporaryPaths(), std::vector<std::string>{});
        if (!c.backupMade) {
            EXPECT_EQ(edited.err().text(),
                      "could not replace save file: replace " + savePath + ": the file is read-only");
            // The single close releases the folder's lock. The backup has not even been looked up
            // at this point.
            EXPECT_EQ(files.operations(), (std::vector<std::string>{"followLinks", "lockFolder", "readFile", "close"}));
        }
    }
}

TEST_F(editFileFaultTest, aFullDiskEndsInTheWriteErrorWithoutLeftovers) {
    const std::size_t size = original_.size();
    struct diskCase {
        const char* name;
        std::size_t capacity;
        const char* expected;
        bool backupMade;
    };
    // The old save stays until the rename, so an edit needs room for three copies: save, backup
    // and new save. One byte less than two copies fails at the backup; one byte less than three
    // fails at the new save, whose write error carries no prefix.
    const diskCase cases[] = {
        {"no room for the backup", 2 * size - 1, "cannot create backup: no space left on device", false},
        {"room for the backup but not the new save", 3 * size - 1, "no space left on device", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakeFileSystem files;
        files.putFile(savePath, original_, saveMode);
        files.limitCapacity(c.capacity);

        auto edited = runEdit(files);

        ASSERT_FALSE(edited.ok());
        EXPECT_EQ(edited.err().text(), c.expected);
        EXPECT_EQ(files.contents(savePath), original_);
        EXPECT_EQ(files.exists(backupPath), c.backupMade);
        if (c.backupMade) {
            // The backup is kept although the edit failed: it is whole, and the save still holds
            // the same bytes.
            EXPECT_EQ(files.contents(backupPath), original_);
        }
        expectNothingLeftOpenOrBehind(files);
    }
}

TEST_F(editFileFaultTest, refusalsAndNoOpEditsWriteNothing) {
    struct refusal {
        std::string path;
        const char* expected;  // empty: succeeds with a count of 0
        std::vector<std::string> operations;
    };
    // An empty operation list means that the name alone led to the refusal, before the folder was
    // locked. The play-by-email test ignores case and takes both slashes as separators. The last
    // row is a save already healed: it succeeds, but creates neither a backup nor a temporary
    // file.
    const refusal cases[] = {
        {"   ", "please select a saved game first", {}},
        {"", "please select a saved game first", {}},
        {"saves/pbm.sv0", "play-by-email files are not supported", {}},
        {"saves\\PbM.Sv1", "play-by-email files are not supported", {}},
        {"PBM.SV2", "play-by-email files are not supported", {}},
        {"saves/pbm.sv1", "play-by-email files are not supported", {}},
        {"dir/PBM.x", "play-by-email files are not supported", {}},
        {"saves/GAME.SV9",
         "cannot open saved game: cannot read saves/GAME.SV9: no such file",
         {"followLinks", "lockFolder", "readFile", "close"}},
        {"saves/BROKEN.SV1", "save file is too short", {"followLinks", "lockFolder", "readFile", "close"}},
        {"saves/DONE.SV1", "", {"followLinks", "lockFolder", "readFile", "close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.path + "'");
        fakeFileSystem files;
        // The play-by-email files exist, so their refusal cannot be mistaken for a missing file.
        files.putFile("saves/pbm.sv0", original_);
        files.putFile("saves\\PbM.Sv1", original_);
        files.putFile("PBM.SV2", original_);
        files.putFile("saves/pbm.sv1", original_);
        files.putFile("dir/PBM.x", original_);
        files.putFile("saves/BROKEN.SV1", std::vector<std::uint8_t>(24005, 1));
        files.putFile("saves/DONE.SV1", edited_);
        const auto before = files.paths();

        auto edited = editFile(c.path, actionHealToTen, files, data_);

        if (*c.expected == '\0') {
            ASSERT_TRUE(edited.ok()) << edited.err().text();
            EXPECT_EQ(*edited, 0);
        } else {
            ASSERT_FALSE(edited.ok());
            EXPECT_EQ(edited.err().text(), c.expected);
        }
        EXPECT_EQ(files.operations(), c.operations);
        // The same list of paths before and after: no backup was made for a refused or unchanged
        // save.
        EXPECT_EQ(files.paths(), before);
    }
}

// Only the blank test trims: the name is used exactly as given, and only
// "PBM." at the very start of the file name marks a play-by-email save.
TEST_F(editFileFaultTest, namesThatLookOddAreEditedAsGiven) {
    // The first name has blanks at both ends, the next two only resemble "PBM.", and the last
    // lacks the dot.
    for (const std::string path :
         {" saves/GAME.SV1 ", "saves/PBMX.SV1", "saves/XPBM.SV1", "pbm/GAME.SV1", "saves/GAME.PBM", "saves/PBM"}) {
        SCOPED_TRACE("'" + path + "'");
        fakeFileSystem files;
        files.putFile(path, original_, saveMode);
        // If the blanks were trimmed, the first name would lead to this file, and the checks at
        // the end would show it.
        files.putFile(savePath, original_, saveMode);

        auto edited = editFile(path, actionHealToTen, files, data_);

        ASSERT_TRUE(edited.ok()) << edited.err().text();
        EXPECT_EQ(*edited, 1);
        EXPECT_EQ(files.contents(path), edited_);
        EXPECT_EQ(files.contents(path + ".bak"), original_);
        EXPECT_EQ(files.contents(savePath), original_) << "another file was edited";
        EXPECT_FALSE(files.exists(savePath + ".bak"));
    }
}

// The backup keeps the save as it was at its first edit; no route may edit it.
TEST_F(editFileFaultTest, aBackupIsNeverEditedUnderAnyName) {
    struct route {
        const char* path;
        bool windowsRules;
        const char* linkTo;  // the path is a link to this file
    };
    // The rows reach a backup by its plain name, by another case, through a link, and with endings
    // that Windows drops or reads as the file's own data stream. The name in another case is
    // refused although no such file is put here, so the name is enough.
    const route routes[] = {
        {"saves/GAME.SV1.bak", false, nullptr},          {"saves/game.sv1.Bak", false, nullptr},
        {"saves/LINK.SV1", false, "saves/GAME.SV1.bak"}, {"saves/GAME.SV1.bak.", true, nullptr},
        {"saves/GAME.SV1.bak  ", true, nullptr},         {"saves/GAME.SV1.bak::$DATA", true, nullptr},
        {"saves/OLD.SV2.bak", false, nullptr},  // its save is gone: still the only original
    };
    for (const route& r : routes) {
        SCOPED_TRACE(std::string("'") + r.path + "'");
        fakeFileSystem files;
        files.useWindowsRules(r.windowsRules);
        // The save holds the edited bytes and the backup the original ones, as after a first edit.
        // A backup edited by mistake would differ from original_.
        files.putFile(savePath, edited_, saveMode);
        files.putFile(backupPath, original_, 0600);
        files.putFile("saves/OLD.SV2.bak", original_, 0600);
        if (r.linkTo != nullptr) {
            files.putLink(r.path, r.linkTo);
        }

        auto edited = editFile(r.path, actionHealToTen, files, data_);

        ASSERT_FALSE(edited.ok());
        EXPECT_EQ(edited.err().text(), "a backup (.bak) is never edited; edit the save beside it");
        EXPECT_EQ(edited.err().code(), errorCode::isBackup);
        EXPECT_EQ(files.contents(backupPath), original_);
        EXPECT_EQ(files.contents("saves/OLD.SV2.bak"), original_);
        EXPECT_EQ(files.paths(),
                  (std::vector<std::string>{"saves/GAME.SV1", "saves/GAME.SV1.bak", "saves/OLD.SV2.bak"}));
        // Fixes just that the content is not read before the refusal, and leaves open which steps
        // come before it.
        EXPECT_EQ(std::count(files.operations().begin(), files.operations().end(), "readFile"), 0);
    }
}

// A backup name that leads to the save itself would be rewritten with every
// edit: the edit, its dry run and a restore refuse it, and nothing changes.
TEST_F(editFileFaultTest, aBackupNameThatLeadsToTheSaveItselfIsRefused) {
    // A link can be followed to the save's name. A hard link has no target to follow, so there the
    // two names must be recognised as one file.
    const std::function<void(fakeFileSystem&)> routes[] = {
        [](fakeFileSystem& files) { files.putLink(backupPath, savePath); },
        [](fakeFileSystem& files) { files.putHardLink(backupPath, savePath); },
    };
    const std::string refusal =
        "the backup saves/GAME.SV1.bak is the save itself under another name (a link to "
        "it?), so it cannot keep the original; nothing was written";
    for (std::size_t route = 0; route < std::size(routes); ++route) {
        SCOPED_TRACE(route);
        // The dry run must give the same refusal, or it would announce an edit that then fails.
        for (const editMode mode : {editMode::write, editMode::dryRun}) {
            fakeFileSystem files;
            files.putFile(savePath, original_, saveMode);
            routes[route](files);
            auto edited = editSave(
                savePath,
                [](std::span<const std::uint8_t> save, gameData& data) {
                    return transformSave(save, actionHealToTen, data);
                },
                mode, files, data_);
            ASSERT_FALSE(edited.ok());
            EXPECT_EQ(edited.err().text(), refusal);
            EXPECT_EQ(files.contents(savePath), original_);
            expectNothingLeftOpenOrBehind(files);
        }
        // The restore gets files of its own, so it does not depend on what the two edits did.
        fakeFileSystem files;
        files.putFile(savePath, original_, saveMode);
        routes[route](files);
        const auto restored = restoreBackup(savePath, files, data_);
        ASSERT_FALSE(restored.ok());
        EXPECT_EQ(restored.err().text(), refusal);
        // The restore refuses before it makes its first new file.
        EXPECT_EQ(std::count(files.operations().begin(), files.operations().end(), "createTemporary"), 0);
    }
}

// Windows opens "GAME.SV1." as GAME.SV1: the backup and the temporary file
// go by the file opened, so that restore finds the backup.
TEST_F(editFileFaultTest, aNameTheSystemTrimsIsEditedUnderTheNameOfTheFileOpened) {
    for (const std::string path : {"saves/GAME.SV1.", "saves/GAME.SV1 ", "saves\\GAME.SV1. ."}) {
        SCOPED_TRACE("'" + path + "'");
        fakeFileSystem files;
        files.useWindowsRules(true);
        files.putFile(savePath, original_, saveMode);

        auto edited = editSave(path, actionHealToTen, files, data_);

        ASSERT_TRUE(edited.ok()) << edited.err().text();
        // The first five characters are the folder "saves". The rest is the name of the file
        // opened, without the trailing dots and blanks, and joined with "/" even where the path
        // given had a backslash.
        EXPECT_EQ(edited->savePath, path.substr(0, 5) + "/GAME.SV1");
        EXPECT_EQ(files.contents(savePath), edited_);
        EXPECT_EQ(files.contents(backupPath), original_);
        // Exactly two files: neither the backup nor the save was created a second time under the
        // untrimmed name.
        EXPECT_EQ(files.paths(), (std::vector<std::string>{savePath, backupPath}));
    }
}

TEST_F(editFileFaultTest, theEditedSaveAndItsBackupKeepTheSavesOwner) {
    for (const auto& s : scenarios()) {
        if (!s.hardLinks) {
            continue;  // a file system without links keeps no owners either
        }
        SCOPED_TRACE(describe(s));
        fakeFileSystem files;
        setUp(files, s);
        files.putOwner(savePath, 1000, 100);

        auto edited = runEdit(files);

        ASSERT_TRUE(edited.ok()) << edited.err().text();
        EXPECT_EQ(files.ownerOf(savePath), std::make_pair(1000u, 100u));
        // A backup from an earlier edit is not rewritten, so its owner is not part of this test.
        if (!s.backupExists) {
            EXPECT_EQ(files.ownerOf(backupPath), std::make_pair(1000u, 100u));
        }
    }
}

TEST_F(editFileFaultTest, aMissingSaveKeepsTheFileSystemErrorAsCause) {
    fakeFileSystem files;
    auto edited = runEdit(files);
    ASSERT_FALSE(edited.ok());
    ASSERT_NE(edited.err().cause(), nullptr);
    // message() is the outer sentence alone, while text() joins the cause to it after a colon.
    EXPECT_EQ(edited.err().message(), "cannot open saved game");
    EXPECT_EQ(edited.err().cause()->code(), errorCode::notFound);
}

// A dry run takes the real run's steps up to its first new file, which it
// makes and removes again. Failing at any of them, it fails as the real run
// fails at that step, and leaves the files as they were.
TEST_F(editFileFaultTest, aDryRunFailsAtEveryStepWhereTheRealRunWouldAndLeavesNothing) {
    // The first close belongs to the trial file and the second to the folder's lock. The first
    // five steps carry the same numbers in a real run; from the sixth on the two runs differ.
    const std::vector<std::string> dryRunSteps = {"followLinks",     "lockFolder", "readFile", "readInfo",
                                                  "createTemporary", "close",      "remove",   "close"};
    const auto transform = [](std::span<const std::uint8_t> save, gameData& data) {
        return transformSave(save, actionHealToTen, data);
    };
    for (const bool backupExists : {false, true}) {
        // setUp looks only at the flags, so name and steps can stay empty.
        const scenario s{"", backupExists, true, false, {}};
        {
            SCOPED_TRACE(backupExists ? "backup exists, no failure" : "first edit, no failure");
            fakeFileSystem files;
            setUp(files, s);
            const auto before = files.paths();
            auto dry = editSave(savePath, transform, editMode::dryRun, files, data_);
            ASSERT_TRUE(dry.ok()) << dry.err().text();
            // The dry run returns the bytes it would have written, so a caller can show the change
            // without a write.
            EXPECT_EQ(dry->after, edited_);
            EXPECT_FALSE(dry->written);
            EXPECT_EQ(files.operations(), dryRunSteps);
            EXPECT_EQ(files.paths(), before);
            expectNothingLeftOpenOrBehind(files);
        }
        for (std::size_t n = 1; n <= dryRunSteps.size(); ++n) {
            SCOPED_TRACE(std::string(backupExists ? "backup exists" : "first edit") + ": failing step " +
                         std::to_string(n) + ", " + dryRunSteps[n - 1]);
            const error injected("injected failure of step " + std::to_string(n), errorCode::accessDenied);
            fakeFileSystem files;
            setUp(files, s);
            const auto before = files.paths();
            files.failOperation(n, injected);
            // The real run has its own files and the same failure at the same number, so the two
            // errors can be compared.
            fakeFileSystem realFiles;
            setUp(realFiles, s);
            realFiles.failOperation(n, injected);

            auto dry = editSave(savePath, transform, editMode::dryRun, files, data_);
            auto real = editSave(savePath, transform, editMode::write, realFiles, data_);

            EXPECT_EQ(files.contents(savePath), original_);
            EXPECT_EQ(files.openFiles(), 0u);
            // A failed close does not spoil the dry run, and the trial file must still be removed.
            // The loop moves on before the comparison, since steps 6 and 8 are other operations in
            // a real run.
            if (dryRunSteps[n - 1] == "close") {
                EXPECT_TRUE(dry.ok()) << dry.err().text();
                EXPECT_EQ(files.paths(), before);
                continue;
            }
            ASSERT_FALSE(dry.ok());
            if (dryRunSteps[n - 1] == "remove") {
                // Nothing of the save is touched, but the claim "nothing
                // written" would be false: the file left is named.
                ASSERT_EQ(files.temporaryPaths().size(), 1u);
                // The fake lists names with "/"; on Windows the error has the folder joined with "\".
                std::string named = dry.err().text();
                std::replace(named.begin(), named.end(), '\\', '/');
                EXPECT_EQ(named, "the dry run could not remove " + files.temporaryPaths().front() +
                                     " again: " + injected.text());
                continue;
            }
            ASSERT_FALSE(real.ok()) << "the real run did not fail at this step";
            // At step 5 the real run makes the backup's temporary file on a first edit and the new
            // save's otherwise. One error has the prefix "cannot create backup", the other has
            // none, and the dry run must match in both cases.
            EXPECT_EQ(dry.err().text(), real.err().text());
            EXPECT_EQ(files.paths(), before);
        }
    }
}

// Where the real run refuses before it writes (a read-only save, another
// edit under way in the folder), the dry run refuses in the same words.
TEST_F(editFileFaultTest, aDryRunRefusesWhatTheRealRunRefuses) {
    struct refusalCase {
        const char* name;
        std::function<void(fakeFileSystem&)> prepare;
    };
    const refusalCase cases[] = {
        {"a read-only save", [&](fakeFileSystem& files) { files.putFile(savePath, original_, 0444); }},
        {"a read-only save on Windows",
         [&](fakeFileSystem& files) {
             files.useWindowsRules(true);
             files.putFile(savePath, original_, 0444);
         }},
        {"the folder locked by another edit", [](fakeFileSystem& files) { files.holdFolderLock("saves"); }},
    };
    for (const refusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> realError;
        // The real run has to come first, because it supplies the text that the dry run is
        // compared with.
        for (const editMode mode : {editMode::write, editMode::dryRun}) {
            fakeFileSystem files;
            files.putFile(savePath, original_, saveMode);
            // Runs after the ordinary save is put there, so the first two rows replace it with a
            // read-only one.
            c.prepare(files);
            const auto before = files.paths();

            auto edited = editSave(
                savePath,
                [](std::span<const std::uint8_t> save, gameData& data) {
                    return transformSave(save, actionHealToTen, data);
                },
                mode, files, data_);

            ASSERT_FALSE(edited.ok()) << (mode == editMode::dryRun ? "dry run" : "real run");
            if (mode == editMode::write) {
                realError = edited.err().text();
            } else {
                EXPECT_EQ(edited.err().text(), realError);
            }
            EXPECT_EQ(files.contents(savePath), original_);
            EXPECT_EQ(files.paths(), before);
            expectNothingLeftOpenOrBehind(files);
        }
    }
}

TEST_F(editFileFaultTest, writeNewFileLeavesAWholeFileOrNone) {
    const std::string path = "saves/new.bin";
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4};
    {
        fakeFileSystem files;
        ASSERT_TRUE(writeNewFile(files, path, bytes, 0600).ok());
        // The file is created under its final name, without a temporary one, and creation fails if
        // the name is taken.
        EXPECT_EQ(files.operations(),
                  (std::vector<std::string>{"createExclusive", "write", "flush", "close", "flushFolder"}));
        EXPECT_EQ(files.contents(path), bytes);
        EXPECT_EQ(files.modeOf(path), 0600u);
        // Written and named for good: a power loss now keeps it.
        files.crashAfterOperation(1);
        // The crash is tied to an operation, so this harmless call is made just to set it off.
        static_cast<void>(files.readInfo(path));
        files.restart();
        EXPECT_EQ(files.contents(path), bytes);
    }
    // Covers the steps up to close. From the second on the file already exists under its final
    // name, so a failure there has to remove it again.
    for (std::size_t n = 1; n <= 4; ++n) {
        SCOPED_TRACE("failing step " + std::to_string(n));
        fakeFileSystem files;
        const error injected("injected", errorCode::other);
        files.failOperation(n, injected);
        auto written = writeNewFile(files, path, bytes, 0600);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.err().text(), "injected");
        EXPECT_FALSE(files.exists(path));
        EXPECT_EQ(files.openFiles(), 0u);
        EXPECT_EQ(files.handleMisuses(), 0);
    }
    {
        fakeFileSystem files;
        const std::vector<std::uint8_t> theirs = {9, 9};
        files.putFile(path, theirs);
        auto written = writeNewFile(files, path, bytes, 0600);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.err().code(), errorCode::alreadyExists);
        EXPECT_EQ(files.contents(path), theirs);
        // Nothing follows the refused creation, above all no remove: the clean-up may delete just
        // a file that this call created itself.
        EXPECT_EQ(files.operations(), std::vector<std::string>{"createExclusive"});
    }
}

}  // namespace
}  // namespace vorlitane
