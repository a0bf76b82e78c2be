// Paths a hostile or unlucky user can give, on the real file system: natively
// on POSIX and, cross-compiled, under wine. For each: the exact outcome, the
// save's bytes unchanged unless the edit succeeded, no temporary file left,
// and no hang (a watchdog ends the run).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "edit/edit_file.h"
#include "platform/safe_write.h"
#include "savegame/validate.h"
#include "support/process_watchdog.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "base/text.h"
#include "support/wine.h"
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace vorlitane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::nativePath;
using testing::scratchFolder;

// Holds whatever a case needs alive while the edit runs (a pipe's other end).
class holder {
public:
    holder() = default;
    // A copy would run the same release a second time and close a descriptor or handle that may by
    // then belong to something else.
    holder(const holder&) = delete;
    holder& operator=(const holder&) = delete;
    ~holder() {
        // Most cases hold nothing. Calling an empty std::function throws, and an exception leaving
        // a destructor would end the whole test program.
        if (release_) {
            release_();
        }
    }
    // Keeps one action only: a second call replaces the first without running it, so a case with
    // several resources must release them all in one function, as the named pipe case does.
    void untilTheEnd(std::function<void()> release) { release_ = std::move(release); }

private:
    std::function<void()> release_;
};

struct hostileCase {
    const char* name;
    // Sets the folder up and gives the path to edit. "GAME.SV1" in the folder
    // holds a valid save unless the case puts something else there.
    std::function<std::string(const scratchFolder&, holder&)> prepare;
    // The whole error text, or "" when the edit succeeds; "<path>" stands for
    // the path given, "<bak>" for the backup's path.
    std::string expected;
    // Used where the end of the message comes from the operating system and cannot be spelled out
    // the same way for each platform.
    bool wholeText = true;      // false: `expected` is the beginning, the system words the rest
    // Read only for cases that expect an error. It separates a bad save, which inspectSave must
    // refuse too, from a good save whose backup name is the obstacle.
    bool saveReadable = false;  // the save itself reads and validates (Browse takes it)
};

// The search goes on behind the inserted text, so a replacement that itself contains the mark is
// not expanded again. The mark must not be empty, as it would then be found without end.
std::string replaced(std::string text, const std::string& mark, const std::string& with) {
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size())) {
        text.replace(at, mark.size(), with);
    }
    return text;
}

class hostilePathTest : public ::testing::Test {
protected:
    // One unit with strength 7 gives the healing action exactly one thing to change, which is why
    // a successful edit must report 1.
    hostilePathTest() : gameFiles_(testing::makeGameFiles()), data_(gameFiles_) {
        testing::saveBuilder save;
        save.turnsLeft(3).unitAt(1, {.strength = 7});
        save_ = save.bytes();
    }

    // Runs every case in a fresh folder and checks what it must leave.
    void runCases(const std::vector<hostileCase>& cases) {
        for (const hostileCase& c : cases) {
            SCOPED_TRACE(c.name);
            scratchFolder folder;
            folder.write("GAME.SV1", save_);
            // Declared after the folder and so destroyed before it: pipes and sockets are closed
            // before the folder's own destructor runs.
            holder held;
            const std::string path = c.prepare(folder, held);
            std::error_code noStatus;  // devices such as CON may have none
            // Taken before the edit and compared afterwards, because replacing a file by renaming
            // over the path would turn a link into a plain file.
            const bool link = fs::is_symlink(nativePath(path), noStatus);
            // Listed after prepare, so that what the case itself put there counts as present and
            // only the edit's own traces are noticed.
            const auto before = folder.names();
            const auto saveFile = nativePath(folder.at("GAME.SV1"));
            std::error_code ignored;  // a link loop has no status
            // This looks at GAME.SV1 in the folder even when the case edits another path, such as
            // a device, so the bystander save is checked as well. Links are followed.
            const bool regular = fs::is_regular_file(saveFile, ignored);
            const auto sizeBefore = regular ? fs::file_size(saveFile) : 0;
            // The size decides how the file is checked after a failed edit: a save of normal size
            // is compared byte for byte, while the 3 GiB file is only measured and never loaded
            // into memory.
            const bool plainSave = regular && sizeBefore == save_.size();

            // Started before the first access, since either of the two calls below could block on
            // a pipe or read a device without end.
            const testing::processWatchdog watchdog(20s, std::string("editing ") + c.name);
            // The path is opened once for looking and once for editing, so a case must be able to
            // stand two visits.
            const auto summary = inspectSave(path, systemFileSystem(), data_);
            const auto edited = editFile(path, actionHealToTen, systemFileSystem(), data_);

            if (c.expected.empty()) {
                ASSERT_TRUE(summary.ok()) << summary.err().text();
                ASSERT_TRUE(edited.ok()) << edited.err().text();
                EXPECT_EQ(*edited, 1);
                EXPECT_EQ(fs::is_symlink(nativePath(path), noStatus), link) << "a link was replaced by a copy";
            } else {
                EXPECT_EQ(summary.ok(), c.saveReadable);
                ASSERT_FALSE(edited.ok());
                // The marks are filled in only now because the scratch folder's path is not known
                // when the tables are written.
                const std::string expected =
                    replaced(replaced(c.expected, "<path>", path), "<bak>", path + backupSuffix);
                if (c.wholeText) {
                    EXPECT_EQ(edited.err().text(), expected);
                } else {
                    // Searching backwards from position 0 can match only at the very start, so
                    // this asks whether the error begins with the expected text.
                    EXPECT_EQ(edited.err().text().rfind(expected, 0), 0u) << edited.err().text();
                }
                EXPECT_EQ(folder.names(), before) << "a failed edit added or removed a file";
                if (plainSave) {
                    EXPECT_EQ(folder.read("GAME.SV1"), save_);
                } else if (regular) {
                    EXPECT_EQ(fs::file_size(saveFile), sizeBefore);
                }
            }
            // Runs after success and failure alike: a temporary file must be gone in both cases.
            for (const std::string& name : folder.names()) {
                EXPECT_NE(name.rfind(temporaryPrefix, 0), 0u) << "left behind: " << name;
            }
        }
    }

    memoryFileSet gameFiles_;
    gameData data_;
    std::vector<std::uint8_t> save_;
};

// Far beyond any save, and sparse: refused from its size, not read.
void makeHugeSparseFile(const std::string& path) {
    // The cast comes before the shift because 3 << 30 does not fit a 32-bit int. The result is 3
    // GiB, far over the 4 MiB that the error names.
    const auto huge = std::uintmax_t{3} << 30;
    // resize_file does not create a file, so the path must already exist; runCases has written the
    // save there.
    std::filesystem::resize_file(nativePath(path), huge);
}

// Removes the save and lets `make` put something else under the same name. `make` returns nothing,
// which allows ASSERT checks inside it; these do not compile in a function that returns a string.
std::string replaceWith(const scratchFolder& folder, const std::function<void(const std::string&)>& make) {
    fs::remove(nativePath(folder.at("GAME.SV1")));
    make(folder.at("GAME.SV1"));
    return folder.at("GAME.SV1");
}

// Shared by the hard link case and the symbolic link cases: however the two names come to mean one
// file, the user reads the same message.
const std::string backupIsTheSaveText =
    "the backup <bak> is the save itself under another name (a link to it?), "
    "so it cannot keep the original; nothing was written";

// The cases that exist on every platform.
std::vector<hostileCase> commonCases() {
    return {
        {"a save name taken by a folder",
         [](const scratchFolder& folder, holder&) {
             return replaceWith(folder, [](const std::string& path) { fs::create_directory(nativePath(path)); });
         },
         "cannot open saved game: ", false},
        {"an oversize sparse file",
         [](const scratchFolder& folder, holder&) {
             makeHugeSparseFile(folder.at("GAME.SV1"));
             return folder.at("GAME.SV1");
         },
         "cannot open saved game: read <path>: file too large (over 4 MiB)"},
        {"the backup's name taken by a folder",
         [](const scratchFolder& folder, holder&) {
             // The save itself is fine, so looking at it succeeds and only the edit fails, before
             // anything is written.
             fs::create_directory(nativePath(folder.at("GAME.SV1.bak")));
             return folder.at("GAME.SV1");
         },
         "cannot check backup: <bak>: not a regular file", true, true},
        {"the backup's name a hard link of the save",
         [](const scratchFolder& folder, holder&) {
             // Both names now lead to the same data, so an existing file under the backup's name
             // is no proof that a separate original is kept.
             fs::create_hard_link(nativePath(folder.at("GAME.SV1")), nativePath(folder.at("GAME.SV1.bak")));
             return folder.at("GAME.SV1");
         },
         backupIsTheSaveText, true, true},
    };
}

#ifndef _WIN32

// The wording differs between C libraries, so the expected text is asked from the system that runs
// the test.
std::string systemText(int number) { return std::strerror(number); }

std::vector<hostileCase> platformCases() {
    return {
        {"a FIFO nobody writes to",
         [](const scratchFolder& folder, holder&) {
             // An ordinary open for reading would wait here until some writer came, which is the
             // hang the watchdog is there for.
             return replaceWith(folder, [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); });
         },
         "cannot open saved game: read <path>: not a regular file"},
        {"a FIFO a writer holds open",
         [](const scratchFolder& folder, holder& held) {
             const std::string path =
                 replaceWith(folder, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); });
             // Read and write at once: opening does not wait for a partner.
             const int writer = ::open(path.c_str(), O_RDWR);
             // EXPECT rather than ASSERT, because this lambda returns a string.
             EXPECT_GE(writer, 0);
             // The descriptor is captured by value, as the local variable is gone once prepare
             // returns.
             held.untilTheEnd([writer] { ::close(writer); });
             return path;
         },
         "cannot open saved game: read <path>: not a regular file"},
        {"an endless device", [](const scratchFolder&, holder&) { return std::string("/dev/zero"); },
         "cannot open saved game: read <path>: not a regular file"},
        {"an empty device", [](const scratchFolder&, holder&) { return std::string("/dev/null"); },
         "cannot open saved game: read <path>: not a regular file"},
        {"a socket",
         [](const scratchFolder& folder, holder& held) {
             const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
             EXPECT_GE(listener, 0);
             // Registered before the bind, so the socket is closed even if a check further down
             // fails.
             held.untilTheEnd([listener] { ::close(listener); });
             return replaceWith(folder, [listener](const std::string& path) {
                 sockaddr_un address{};
                 address.sun_family = AF_UNIX;
                 // Strictly less, because the copy below includes the closing zero: where sun_path
                 // has 108 bytes, as on Linux, the path may have 107 characters at most.
                 ASSERT_LT(path.size(), sizeof address.sun_path);
                 std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
                 // Binding creates the socket's entry in the folder. Such an entry cannot be
                 // opened like a file, so the expected error is ENXIO from the open itself and not
                 // the check for a regular file.
                 ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             });
         },
         "cannot open saved game: open <path>: " + systemText(ENXIO)},
        {"a dangling link",
         [](const scratchFolder& folder, holder&) {
             return replaceWith(folder,
                                [&](const std::string& path) { fs::create_symlink("MISSING.SV1", nativePath(path)); });
         },
         "cannot open saved game: follow link <path>: " + systemText(ENOENT)},
        {"a link to a save",
         [](const scratchFolder& folder, holder&) {
             // The only case in these tables that must succeed: the edit goes through the link,
             // and runCases checks that GAME.SV1 is still a link afterwards.
             fs::rename(nativePath(folder.at("GAME.SV1")), nativePath(folder.at("REAL.SV1")));
             fs::create_symlink("REAL.SV1", nativePath(folder.at("GAME.SV1")));
             return folder.at("GAME.SV1");
         },
         ""},
        {"a link loop",
         [](const scratchFolder& folder, holder&) {
             // The link names itself, so following it never arrives anywhere and the system gives
             // up with ELOOP.
             return replaceWith(folder,
                                [](const std::string& path) { fs::create_symlink("GAME.SV1", nativePath(path)); });
         },
         "cannot open saved game: follow link <path>: " + systemText(ELOOP)},
        {"the backup's name a link to the save",
         [](const scratchFolder& folder, holder&) {
             fs::create_symlink("GAME.SV1", nativePath(folder.at("GAME.SV1.bak")));
             return folder.at("GAME.SV1");
         },
         backupIsTheSaveText, true, true},
        {"the backup's name a link to the save through its folder",
         [](const scratchFolder& folder, holder&) {
             // "here" leads back to the same folder, so "here/./GAME.SV1" is the save although the
             // text of the two paths differs. Comparing names would miss it.
             fs::create_directory_symlink(".", nativePath(folder.at("here")));
             fs::create_symlink("here/./GAME.SV1", nativePath(folder.at("GAME.SV1.bak")));
             return folder.at("GAME.SV1");
         },
         backupIsTheSaveText, true, true},
        {"the backup's name taken by a dangling link",
         [](const scratchFolder& folder, holder&) {
             // Following this link finds no file, yet the name is taken. The edit therefore gets
             // past the check of the backup and fails only when it tries to create it.
             fs::create_symlink("MISSING.SV1", nativePath(folder.at("GAME.SV1.bak")));
             return folder.at("GAME.SV1");
         },
         "cannot create backup: link ", false, true},
    };
}

#else

std::string makePipeName() {
    // Process number and tick count keep the name apart from that of another test run on the same
    // machine.
    return "\\\\.\\pipe\\vorlitane-hostile-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount64());
}

std::vector<hostileCase> platformCases() {
    std::vector<hostileCase> cases = {
        {"the device NUL", [](const scratchFolder&, holder&) { return std::string("NUL"); },
         "cannot open saved game: read <path>: not a regular file"},
        // Without a console (wine's test runs) CON does not even open.
        {"the console CON", [](const scratchFolder&, holder&) { return std::string("CON"); },
         "cannot open saved game: ", false},
        {"a named pipe whose server never writes",
         [](const scratchFolder&, holder& held) {
             const std::string name = makePipeName();
             // One instance for the look of Browse, one for the edit.
             std::vector<HANDLE> servers;
             for (int i = 0; i < 2; ++i) {
                 // A pipe instance serves one client at a time, so inspectSave and editFile each
                 // need their own; the limit of 2 passed here matches the loop.
                 servers.push_back(CreateNamedPipeW(toUtf16<wchar_t>(name).c_str(), PIPE_ACCESS_DUPLEX,
                                                    PIPE_TYPE_BYTE | PIPE_WAIT, 2, 4096, 4096, 0, nullptr));
                 EXPECT_NE(servers.back(), INVALID_HANDLE_VALUE);
             }
             held.untilTheEnd([servers] {
                 for (const HANDLE server : servers) {
                     CloseHandle(server);
                 }
             });
             return name;
         },
         "cannot open saved game: read <path>: not a regular file"},
    };
    // The path means the endless device only where wine maps drive Z: to the root of the Linux
    // file system, so the case is left out on real Windows.
    if (testing::underWine()) {
        cases.push_back({"an endless Linux device seen through wine's drive Z:",
                         [](const scratchFolder&, holder&) { return std::string("Z:\\dev\\zero"); },
                         "cannot open saved game: read <path>: not a regular file"});
    }
    return cases;
}

#endif

TEST_F(hostilePathTest, nothingButARegularFileOfSaveSizeIsReadOrWritten) {
    // A failed ASSERT ends only the table it occurs in, so the platform's cases still run after a
    // failure in the common ones.
    runCases(commonCases());
    runCases(platformCases());
}

#ifndef _WIN32
// The link stays a link; the file it names is backed up and replaced beside
// itself, and the edit names that file.
TEST_F(hostilePathTest, aLinkedSaveIsEditedWhereItLies) {
    scratchFolder folder;
    // Link and file lie in different folders, so the test can tell whether the backup was put
    // beside the file or beside the link.
    fs::create_directories(nativePath(folder.at("real")));
    fs::create_directories(nativePath(folder.at("game")));
    const std::string real = folder.at("real/GAME.SV1");
    const std::string link = folder.at("game/MY.SV1");
    folder.write("real/GAME.SV1", save_);
    // A relative target is resolved from the link's own folder, here "game", and so reaches
    // real/GAME.SV1.
    fs::create_symlink("../real/GAME.SV1", nativePath(link));

    const testing::processWatchdog watchdog(20s, "editing a linked save");
    const auto edited = editSave(link, actionHealToTen, systemFileSystem(), data_);

    ASSERT_TRUE(edited.ok()) << edited.err().text();
    EXPECT_EQ(edited->changes, 1);
    // Compared with the canonical path, since the scratch folder may itself be reached through a
    // link.
    EXPECT_EQ(nativePath(edited->savePath), fs::canonical(nativePath(real)));
    EXPECT_TRUE(fs::is_symlink(nativePath(link)));
    EXPECT_EQ(fs::read_symlink(nativePath(link)), fs::path("../real/GAME.SV1"));
    // The same action applied in memory gives the exact bytes that the file on disk must hold.
    auto healed = transformSave(save_, actionHealToTen, data_);
    ASSERT_TRUE(healed.ok());
    EXPECT_EQ(folder.read("real/GAME.SV1"), healed->bytes);
    EXPECT_EQ(folder.read("real/GAME.SV1.bak"), save_);
    // symlink_status does not follow links, so even a dangling link under the backup's name beside
    // the link would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(nativePath(link + backupSuffix))));
    EXPECT_EQ(testing::readWholeFile(link), healed->bytes);
}
#endif

}  // namespace
}  // namespace vorlitane
