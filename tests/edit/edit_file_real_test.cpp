// editFile on the real file system of the platform: natively on POSIX, and
// on Win32 under wine.
#include "edit/edit_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/save_builder.h"
#include "support/scratch_folder.h"
#include "support/wine.h"

#include "edit/restore_backup.h"
#include "edit/save_buffers.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorlitane {
namespace {

namespace fs = std::filesystem;

// The iterator copy compiles whether u8string() yields std::string (C++17) or std::u8string of
// char8_t (C++20). path.string() would not do on Windows: it converts to the narrow code page,
// which need not hold the characters of the scratch folder's name.
std::string utf8(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::vector<std::uint8_t> readBytes(const fs::path& path) { return testing::readWholeFile(utf8(path)); }

// Opening truncates, so a file already there is replaced whole. The ASSERT returns only from this
// helper: a calling test records the failure but runs on.
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << utf8(path);
}

#ifdef _WIN32
using testing::underWine;

// The attribute is set, not added or masked out: either value also drops hidden, system and the
// other settable attributes.
void setReadOnly(const fs::path& path, bool readOnly) {
    SetFileAttributesW(path.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

// INVALID_FILE_ATTRIBUTES has all bits set, so without the first check a path that cannot be
// queried would pass for a read-only one.
bool isReadOnly(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}
#endif

// googletest builds a new fixture for each test, so every test starts with its own folder holding
// nothing but GAME.SV3 with the bytes of original_. What a test does to the files cannot reach the
// next.
class editFileRealTest : public ::testing::Test {
protected:
    editFileRealTest() : gameFiles_(testing::makeGameFiles()), data_(gameFiles_) {
        testing::saveBuilder save;
        // Two units, at 1 and at 81: the counts the tests expect rest on this save, 2 for healing,
        // 2 for giving experience and 1 for setting the prestige. Change it here and those numbers
        // change too.
        save.turnsLeft(4).unitAt(1, {.strength = 7}).unitAt(81, {.strength = 12, .experienceHundreds = 2});
        original_ = save.bytes();
    }

    void SetUp() override {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        // Non-ASCII on purpose: every path must go through the wide APIs.
        folder_ = fs::temp_directory_path() / fs::path(u8"vorlitane sauvegardé Ωмир 存档 ");
        // += joins without a separator, where / would open a subfolder. The clock count keeps the
        // folders of successive tests apart.
        folder_ += std::to_string(stamp);
        // create_directories returns false for a folder that already exists, so this also stops a
        // test from starting among another's files.
        ASSERT_TRUE(fs::create_directories(folder_));
        save_ = folder_ / "GAME.SV3";
        writeBytes(save_, original_);
    }

    // googletest calls this after a failed ASSERT too, so it has to cope with whatever state a
    // test stopped in. Windows will not delete a read-only file, hence the attributes are cleared
    // before remove_all.
    void TearDown() override {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder_, ignored)) {
#ifdef _WIN32
            setReadOnly(entry.path(), false);
#endif
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
        fs::remove_all(folder_, ignored);
    }

    result<std::int64_t> edit(const fs::path& path, editAction action) {
        return editFile(utf8(path), action, systemFileSystem(), data_);
    }

    // The expected bytes come from the same transformation, run in memory. The tests thus check
    // what reaches the disk, not whether the edit's rules are right. It returns a value, so it
    // cannot use ASSERT; on failure it records the error and gives empty bytes.
    std::vector<std::uint8_t> transformed(const std::vector<std::uint8_t>& bytes, editAction action) {
        auto edited = transformSave(bytes, action, data_);
        EXPECT_TRUE(edited.ok());
        return edited.ok() ? edited->bytes : std::vector<std::uint8_t>{};
    }

    std::set<std::string> namesInFolder() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.insert(utf8(entry.path().filename()));
        }
        return names;
    }

    // The whole set is compared, so a temporary or lock file left behind fails a test just as a
    // missing backup does.
    void expectOnlyInFolder(const std::set<std::string>& names) const { EXPECT_EQ(namesInFolder(), names); }

    // Members are initialised in the order of declaration, and data_ is built from gameFiles_:
    // keep this one first.
    memoryFileSet gameFiles_;
    gameData data_;
    std::vector<std::uint8_t> original_;
    fs::path folder_;
    fs::path save_;
};

TEST_F(editFileRealTest, theFirstChangingEditMakesTheBackupAndLaterEditsLeaveIt) {
    auto first = edit(save_, actionHealToTen);
    ASSERT_TRUE(first.ok()) << first.err().text();
    EXPECT_EQ(*first, 2);
    // Kept for the second edit, whose expected bytes must start from the healed save and not from
    // original_.
    const auto healed = transformed(original_, actionHealToTen);
    EXPECT_EQ(readBytes(save_), healed);
    // += works on a temporary copy, so save_ itself stays as it is. It appends, giving
    // GAME.SV3.bak, where replace_extension would give GAME.bak.
    EXPECT_EQ(readBytes(fs::path(save_) += ".bak"), original_);
    expectOnlyInFolder({"GAME.SV3", "GAME.SV3.bak"});
#ifndef _WIN32
    // Exactly owner read and write is expected of the backup, while the save made by writeBytes
    // got its mode from the umask.
    EXPECT_EQ(fs::status(fs::path(save_) += ".bak").permissions() & fs::perms::mask, fs::perms(0600));
#endif

    auto second = edit(save_, actionGiveExperience);
    ASSERT_TRUE(second.ok()) << second.err().text();
    EXPECT_EQ(*second, 2);
    EXPECT_EQ(readBytes(save_), transformed(healed, actionGiveExperience));
    // Still the bytes from before the first edit: a backup renewed by the second would hold the
    // healed save.
    EXPECT_EQ(readBytes(fs::path(save_) += ".bak"), original_);
    expectOnlyInFolder({"GAME.SV3", "GAME.SV3.bak"});
}

TEST_F(editFileRealTest, anEditWorksInTheBuffersOfTheEditBefore) {
    // New buffers for every edit would be fresh memory from the system every
    // time; the bytes must come out right all the same.
    std::set<const std::uint8_t*> earlier;
    {
        const auto first = editSave(utf8(save_), actionHealToTen, systemFileSystem(), data_);
        ASSERT_TRUE(first.ok()) << first.err().text();
        // The addresses are only compared later, never read through, so they may outlive the
        // outcome.
        earlier = {first->before.data(), first->after.data()};
    }
    // The outcome gave both back as it ended.
    auto read = reusedSaveBuffer();
    // Both are taken before either goes back; otherwise the same buffer could be handed out twice.
    // The comparison uses sets because it does not matter which of the two comes first.
    auto edited = reusedSaveBuffer();
    EXPECT_EQ((std::set<const std::uint8_t*>{read.data(), edited.data()}), earlier);
    // The edit below can only find these buffers once they are given back, hence the moves before
    // it runs.
    keepSaveBuffer(std::move(read));
    keepSaveBuffer(std::move(edited));

    const auto second = editSave(utf8(save_), actionGiveExperience, systemFileSystem(), data_);
    ASSERT_TRUE(second.ok()) << second.err().text();
    EXPECT_EQ((std::set<const std::uint8_t*>{second->before.data(), second->after.data()}), earlier);
    const auto healed = transformed(original_, actionHealToTen);
    EXPECT_EQ(second->before, healed);
    EXPECT_EQ(second->after, transformed(healed, actionGiveExperience));
    EXPECT_EQ(readBytes(save_), second->after);
}

TEST_F(editFileRealTest, anExistingBackupIsNeverReplaced) {
    // Nine bytes that are no save at all: a backup already there stays whatever it holds, and the
    // edit still goes through.
    const std::vector<std::uint8_t> unrelated = {'u', 'n', 'r', 'e', 'l', 'a', 't', 'e', 'd'};
    writeBytes(fs::path(save_) += ".bak", unrelated);
    auto edited = edit(save_, actionSetPrestige);
    ASSERT_TRUE(edited.ok()) << edited.err().text();
    EXPECT_EQ(*edited, 1);
    EXPECT_EQ(readBytes(save_), transformed(original_, actionSetPrestige));
    EXPECT_EQ(readBytes(fs::path(save_) += ".bak"), unrelated);
    expectOnlyInFolder({"GAME.SV3", "GAME.SV3.bak"});
}

TEST_F(editFileRealTest, anEditThatChangesNothingWritesNothing) {
    const auto healed = transformed(original_, actionHealToTen);
    writeBytes(save_, healed);
    auto edited = edit(save_, actionHealToTen);
    ASSERT_TRUE(edited.ok()) << edited.err().text();
    EXPECT_EQ(*edited, 0);
    EXPECT_EQ(readBytes(save_), healed);
    // The missing backup is the telling check, since a rewrite with the same bytes would pass the
    // comparison above.
    expectOnlyInFolder({"GAME.SV3"});
}

TEST_F(editFileRealTest, refusedPathsTouchNothing) {
    const fs::path pbmLower = folder_ / "pbm.sv0";
    const fs::path pbmMixed = folder_ / "PbM.Sv1";
    // Both files hold a valid save, so the refusal must come from the name and not from the
    // contents.
    writeBytes(pbmLower, original_);
    writeBytes(pbmMixed, original_);
    const std::string slashed = utf8(folder_) + "/";
    // On POSIX a backslash is an ordinary character, so these paths name no existing file there.
    // The play-by-email message is expected all the same, not an error from opening.
    const std::string backslashed = utf8(folder_) + "\\";
    struct refusal {
        std::string path;
        std::string expected;
    };
    const refusal cases[] = {
        {"   ", "please select a saved game first"},
        {"\t", "please select a saved game first"},
        {slashed + "pbm.sv0", "play-by-email files are not supported"},
        {slashed + "PbM.Sv1", "play-by-email files are not supported"},
        {backslashed + "pbm.sv0", "play-by-email files are not supported"},
        {backslashed + "PbM.Sv1", "play-by-email files are not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.path + "'");
        auto edited = editFile(c.path, actionHealToTen, systemFileSystem(), data_);
        ASSERT_FALSE(edited.ok());
        EXPECT_EQ(edited.err().text(), c.expected);
    }
    EXPECT_EQ(readBytes(pbmLower), original_);
    EXPECT_EQ(readBytes(pbmMixed), original_);
    expectOnlyInFolder({"GAME.SV3", "pbm.sv0", "PbM.Sv1"});
}

TEST_F(editFileRealTest, aFileNamedPbmAtTheEndIsEdited) {
    // The counterpart to the refused names: here the letters are the extension, and the edit must
    // go ahead.
    const fs::path pbmGame = folder_ / "GAME.PBM";
    writeBytes(pbmGame, original_);
    auto edited = edit(pbmGame, actionHealToTen);
    ASSERT_TRUE(edited.ok()) << edited.err().text();
    EXPECT_EQ(readBytes(pbmGame), transformed(original_, actionHealToTen));
    EXPECT_EQ(readBytes(fs::path(pbmGame) += ".bak"), original_);
}

TEST_F(editFileRealTest, aSaveThatCannotBeReadIsReportedWithItsCause) {
    struct unreadable {
        const char* name;
        fs::path path;
        bool notFound;
    };
    const unreadable cases[] = {
        {"a missing file", folder_ / "GAME.SV7", true},
        {"a folder", folder_, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edited = edit(c.path, actionHealToTen);
        ASSERT_FALSE(edited.ok());
        EXPECT_EQ(edited.err().message(), "cannot open saved game");
        // ASSERT rather than EXPECT, as the next lines dereference the cause.
        ASSERT_NE(edited.err().cause(), nullptr);
        EXPECT_EQ(edited.err().text(), "cannot open saved game: " + edited.err().cause()->text());
        // Only the missing file has its code pinned. For the folder it is enough that a cause
        // exists and that its text ends the message.
        if (c.notFound) {
            EXPECT_EQ(edited.err().cause()->code(), errorCode::notFound);
        }
    }
    expectOnlyInFolder({"GAME.SV3"});
}

#ifndef _WIN32
TEST_F(editFileRealTest, theEditedSaveKeepsItsPermissionBits) {
    // Each mode differs from the 0600 expected of the backup: 0640 adds the group, 0604 the
    // others, 0755 the execute bits. The trace prints them in decimal, 416, 388 and 493.
    for (const auto mode : {fs::perms(0640), fs::perms(0604), fs::perms(0755)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Clears the backup of the round before, so that each round makes its own; in the first
        // round there is none, and remove just returns false.
        fs::remove(fs::path(save_) += ".bak");
        fs::permissions(save_, fs::perms::owner_write, fs::perm_options::add);
        writeBytes(save_, original_);
        // Set after the write, so that this is the mode the edit finds.
        fs::permissions(save_, mode);

        auto edited = edit(save_, actionReviveDestroyed);
        ASSERT_TRUE(edited.ok()) << edited.err().text();
        // A second edit, so the bits must also survive being carried over from a file that an edit
        // has already written.
        ASSERT_TRUE(edit(save_, actionHealToTen).ok());

        EXPECT_EQ(fs::status(save_).permissions() & fs::perms::mask, mode);
        EXPECT_EQ(readBytes(save_), transformed(transformed(original_, actionReviveDestroyed), actionHealToTen));
        expectOnlyInFolder({"GAME.SV3", "GAME.SV3.bak"});
    }
}
#endif

#ifdef _WIN32
TEST_F(editFileRealTest, aSaveHeldOpenWithoutDeleteSharingIsNotReplaced) {
    // Other opens for reading and writing are allowed, so the save can still be read. Without
    // FILE_SHARE_DELETE it cannot be replaced or deleted while the handle is open, so the edit
    // fails only at its last step.
    const HANDLE held = CreateFileW(save_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    auto edited = edit(save_, actionHealToTen);
    // Closed before the assertions: a failing ASSERT returns at once, and an open handle would
    // keep TearDown from deleting the folder.
    CloseHandle(held);

    ASSERT_FALSE(edited.ok());
    // rfind from position 0 tests for a prefix. The rest of the text is the system's reason and is
    // left open.
    EXPECT_EQ(edited.err().text().rfind("could not replace save file: ", 0), 0u) << edited.err().text();
    ASSERT_NE(edited.err().cause(), nullptr);
    EXPECT_EQ(readBytes(save_), original_);
    // The backup made on the way stays; the temporary file does not.
    EXPECT_EQ(readBytes(fs::path(save_) += ".bak"), original_);
    expectOnlyInFolder({"GAME.SV3", "GAME.SV3.bak"});
}

#endif

#ifdef _WIN32
// A save the player hid stays hidden (and a system file a system file).
TEST_F(editFileRealTest, theEditedSaveKeepsItsHiddenAndSystemAttributes) {
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(SetFileAttributesW(save_.c_str(), kept));
    // Read back because a file system may accept the call and yet not store the attributes; the
    // test would then say nothing about the edit.
    if ((GetFileAttributesW(save_.c_str()) & kept) != kept) {
        GTEST_SKIP() << "this file system keeps no hidden or system attribute";
    }
    auto edited = edit(save_, actionHealToTen);
    ASSERT_TRUE(edited.ok()) << edited.err().text();
    EXPECT_EQ(readBytes(save_), transformed(original_, actionHealToTen));
    // Masked, as other attributes such as the archive bit may differ.
    EXPECT_EQ(GetFileAttributesW(save_.c_str()) & kept, kept);
    expectOnlyInFolder({"GAME.SV3", "GAME.SV3.bak"});
}
#endif

// Windows refuses to replace a read-only file; POSIX would, and wine does.
// Refused alike everywhere, before the backup, by a dry run too.
TEST_F(editFileRealTest, aReadOnlySaveIsRefusedBeforeAnythingIsWritten) {
#ifdef _WIN32
    setReadOnly(save_, true);
#else
    fs::permissions(save_, fs::perms(0444));
#endif
    const auto healToTen = [](std::span<const std::uint8_t> save, gameData& data) {
        return transformSave(save, actionHealToTen, data);
    };
    // One save serves both modes, since neither may change it. Even the write mode must leave no
    // backup.
    for (const editMode mode : {editMode::write, editMode::dryRun}) {
        SCOPED_TRACE(mode == editMode::dryRun ? "dry run" : "real run");
        auto edited = editSave(utf8(save_), healToTen, mode, systemFileSystem(), data_);

        ASSERT_FALSE(edited.ok());
        EXPECT_EQ(edited.err().text(),
                  "could not replace save file: replace " + utf8(save_) + ": the file is read-only");
        ASSERT_NE(edited.err().cause(), nullptr);
        EXPECT_EQ(edited.err().cause()->code(), errorCode::accessDenied);
        EXPECT_EQ(readBytes(save_), original_);
#ifdef _WIN32
        EXPECT_TRUE(isReadOnly(save_));
#else
        EXPECT_EQ(fs::status(save_).permissions() & fs::perms::mask, fs::perms(0444));
#endif
        expectOnlyInFolder({"GAME.SV3"});
    }
}

#ifndef _WIN32
// An administrator's edit of a player's save leaves the save and its backup
// the player's, so that the player can still write and restore them.
TEST_F(editFileRealTest, theSaveAndItsBackupStayTheOwnersWhenRootEdits) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give files away";
    }
    // chown takes bare numbers, so neither id needs an account on the machine.
    constexpr uid_t player = 4242;
    constexpr gid_t group = 4343;
    ASSERT_EQ(::chown(utf8(save_).c_str(), player, group), 0);
    const auto ownerOf = [](const fs::path& path) {
        struct stat info {};
        // EXPECT, since a lambda that returns a value cannot use ASSERT.
        EXPECT_EQ(::stat(utf8(path).c_str(), &info), 0) << utf8(path);
        return std::make_pair(info.st_uid, info.st_gid);
    };

    auto edited = edit(save_, actionHealToTen);

    ASSERT_TRUE(edited.ok()) << edited.err().text();
    // Files created by root belong to root unless handed over, so a replaced save and a new backup
    // both show whether that was done.
    EXPECT_EQ(ownerOf(save_), std::make_pair(player, group));
    EXPECT_EQ(ownerOf(fs::path(save_) += ".bak"), std::make_pair(player, group));

    // A save put back from its backup is the backup owner's too.
    fs::remove(save_);
    auto restored = restoreBackup(utf8(save_), systemFileSystem(), data_);
    ASSERT_TRUE(restored.ok()) << restored.err().text();
    EXPECT_EQ(readBytes(save_), original_);
    EXPECT_EQ(ownerOf(save_), std::make_pair(player, group));
}
#endif

#ifdef _WIN32
// Windows opens "GAME.SV3." and "GAME.SV3 " as GAME.SV3: the backup takes the
// name of the file really opened, and the backup itself is out of reach.
TEST_F(editFileRealTest, aNameWindowsTrimsEditsTheFileOpenedAndKeepsItsBackupBesideIt) {
    // The path given is "GAME.SV3.", yet the backup must be GAME.SV3.bak and not "GAME.SV3..bak".
    auto edited = edit(fs::path(save_) += ".", actionHealToTen);
    ASSERT_TRUE(edited.ok()) << edited.err().text();
    EXPECT_EQ(readBytes(save_), transformed(original_, actionHealToTen));
    EXPECT_EQ(readBytes(fs::path(save_) += ".bak"), original_);
    expectOnlyInFolder({"GAME.SV3", "GAME.SV3.bak"});

    // Windows drops trailing dots and spaces in any mix, so all three, even ".bak. .", lead to
    // GAME.SV3.bak.
    for (const char* trimmed : {".bak.", ".bak ", ".bak. ."}) {
        SCOPED_TRACE(trimmed);
        auto refused = edit(fs::path(save_) += trimmed, actionGiveExperience);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.err().code(), errorCode::isBackup) << refused.err().text();
    }
    EXPECT_EQ(readBytes(fs::path(save_) += ".bak"), original_);
    expectOnlyInFolder({"GAME.SV3", "GAME.SV3.bak"});
}

// "C:GAME.SV3" is GAME.SV3 in drive C's current folder, which need not be the
// process's: the lock and the temporary file go beside the save all the same.
TEST_F(editFileRealTest, aDriveRelativePathIsEditedInThatDrivesCurrentFolder) {
    const std::wstring folder = folder_.wstring();
    ASSERT_GE(folder.size(), 3u);
    // The substr below relies on a path of the form "C:\...", which a network path would not have.
    ASSERT_EQ(folder[1], L':');
    const std::wstring drive = folder.substr(0, 2);
    // The process elsewhere: the other drive of wine's two, or the root of this one.
    const fs::path elsewhere = fs::path(drive == L"Z:" || drive == L"z:" ? L"C:\\" : L"Z:\\");
    if (!fs::exists(elsewhere)) {
        GTEST_SKIP() << "no second drive to stand in";
    }
    const fs::path before = fs::current_path();
    // Windows keeps the current folder of each drive in an environment variable named like "=C:",
    // and looks there to resolve a drive-relative path.
    ASSERT_TRUE(SetEnvironmentVariableW((L"=" + drive).c_str(), folder.c_str()));
    fs::current_path(elsewhere);
    const std::set<std::string> namesElsewhere = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(elsewhere)) {
            names.insert(utf8(entry.path().filename()));
        }
        return names;
    }();

    auto edited = editFile(utf8(fs::path(drive + L"GAME.SV3")), actionHealToTen, systemFileSystem(), data_);

    std::set<std::string> namesAfter;
    for (const auto& entry : fs::directory_iterator(elsewhere)) {
        namesAfter.insert(utf8(entry.path().filename()));
    }
    // The current folder and the variable belong to the whole process. They are put back before
    // the first ASSERT after the edit, which could return early and leave them changed for later
    // tests.
    fs::current_path(before);
    SetEnvironmentVariableW((L"=" + drive).c_str(), nullptr);
    ASSERT_TRUE(edited.ok()) << edited.err().text();
    EXPECT_EQ(readBytes(save_), transformed(original_, actionHealToTen));
    EXPECT_EQ(readBytes(fs::path(save_) += ".bak"), original_);
    expectOnlyInFolder({"GAME.SV3", "GAME.SV3.bak"});
    // A lock, temporary file or backup left in the process's current folder instead of beside the
    // save would show up here.
    EXPECT_EQ(namesAfter, namesElsewhere);
}
#endif

}  // namespace
}  // namespace vorlitane
