/*
 * Runs the object returned by systemFileSystem() against real files, checking both the effects on
 * disk and the codes and texts of its errors. Each parameterized test gets a fresh root in the
 * system's temporary folder, and all paths under test are UTF-8 strings built by at(). Content
 * comes from pattern(), which can be computed again for a comparison. The Direct helpers prepare
 * and inspect files independently of the object under test. Branches on _WIN32 cover what differs
 * between systems, mainly permission bits, read-only files and files held open.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "base/path.h"
#include "platform/temporary_name.h"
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
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

// The checks on disk go through std::filesystem and the standard streams, not
// through the code under test, so a path mangled on its way to the system
// (a UTF-8 name passed to an ANSI call, say) shows up as a missing file.

namespace vorlitane {
namespace {

namespace stdfs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

using testing::nativePath;
using testing::utf8Of;

// Fills the buffer from a multiply-and-add sequence whose start depends on the size alone. The
// same size therefore gives the same bytes on every call, so a test can write pattern(7) and later
// compare with a newly made pattern(7) instead of keeping a copy. Size 0 gives an empty buffer.
bytes pattern(std::size_t size) {
    bytes out(size);
    std::uint32_t state = 0x9E3779B9u + static_cast<std::uint32_t>(size);
    for (auto& b : out) {
        state = state * 1664525u + 1013904223u;
        // The top eight bits are taken because the low bits repeat quickly: multiplier and addend
        // are both odd, so the lowest bit of the state merely alternates between 0 and 1.
        b = static_cast<std::uint8_t>(state >> 24);
    }
    return out;
}

// Truncates an existing file and writes it in place instead of making a new one, which the hard
// link test needs. A failed ASSERT returns from this helper only; the calling test is marked
// failed but runs on.
void writeDirectly(const std::string& path, const bytes& content) {
    std::ofstream out(nativePath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    ASSERT_TRUE(out.good()) << path;
}

bytes readDirectly(const std::string& path) { return testing::readWholeFile(path); }

bool existsDirectly(const std::string& path) { return stdfs::exists(nativePath(path)); }

#ifdef _WIN32

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(toUtf16<wchar_t>(path).c_str()); }

void makeReadOnly(const std::string& path) {
    ASSERT_TRUE(SetFileAttributesW(toUtf16<wchar_t>(path).c_str(), FILE_ATTRIBUTE_READONLY)) << path;
}

// Another program holding the file open for reading, without delete sharing.
class heldOpen {
public:
    // Sharing for reading lets readDirectly still check the file while it is held, whereas a
    // request to delete or replace it conflicts with this handle. OPEN_EXISTING means the file
    // must be written before it is held.
    explicit heldOpen(const std::string& path)
        : handle_(CreateFileW(toUtf16<wchar_t>(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~heldOpen() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    // A copy would own the same handle, and both destructors would close it.
    heldOpen(const heldOpen&) = delete;
    heldOpen& operator=(const heldOpen&) = delete;
    // The constructor cannot return a failure, so tests assert this first; otherwise a refusal
    // they go on to check would not be due to the open handle.
    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};
#endif

// The label becomes part of the test's name, where GoogleTest takes only ASCII letters, digits and
// underscores. The folder name is kept apart from it because it may hold spaces and other
// characters.
struct folderCase {
    const char* label;
    const char* name;
};

// Each test runs in a fresh folder of its own, once with a plain name and
// once with a name outside ASCII.
class fileSystemTest : public ::testing::TestWithParam<folderCase> {
protected:
    void SetUp() override {
        // The random part keeps test processes that run at the same time out of each other's
        // folders. The tested folder lies one level below root_, so removing root_ clears both.
        root_ = stdfs::temp_directory_path() / ("vorlitane-platform-" + randomNamePart());
        const stdfs::path folder = root_ / nativePath(GetParam().name);
        stdfs::create_directories(folder);
        folder_ = utf8Of(folder);
    }

    void TearDown() override {
        // With an error_code these calls report a failure instead of throwing, so a file that
        // cannot be cleaned up does not fail the test.
        std::error_code ignored;
        // Windows will not delete read-only files.
        for (const auto& entry : stdfs::recursive_directory_iterator(root_, ignored)) {
            stdfs::permissions(entry.path(), stdfs::perms::owner_write, stdfs::perm_options::add, ignored);
        }
        stdfs::remove_all(root_, ignored);
    }

    std::string at(const std::string& name) const { return joinPath(folder_, name); }

    // Writes `content` through the file system under test into a new file.
    void writeNew(const std::string& path, const bytes& content, std::uint32_t mode = 0600) {
        // The name must still be free, since creation is exclusive. Each step is asserted by
        // itself so that a failure names the step, and the close comes last because the handle is
        // needed until then.
        auto created = files.createExclusive(path, mode);
        ASSERT_TRUE(created.ok()) << created.err().text();
        auto written = files.write(*created, content);
        ASSERT_TRUE(written.ok()) << written.err().text();
        auto flushed = files.flush(*created);
        ASSERT_TRUE(flushed.ok()) << flushed.err().text();
        auto closed = files.close(*created);
        ASSERT_TRUE(closed.ok()) << closed.err().text();
    }

    fileSystem& files = systemFileSystem();
    stdfs::path root_;
    std::string folder_;
};

// Tests each direction separately: written by the code and read by the standard streams, then the
// other way round. A fault that writing and reading share, such as a wrongly converted path,
// cannot cancel itself out that way. Size 0 must succeed with no bytes rather than count as a
// failure.
TEST_P(fileSystemTest, writesAndReadsWholeFilesOfEverySize) {
    for (const std::size_t size : {0u, 1u, 24202u, 3000017u}) {
        SCOPED_TRACE(size);
        const bytes content = pattern(size);
        const std::string written = at("written-" + std::to_string(size) + ".SV1");
        writeNew(written, content);
        EXPECT_EQ(readDirectly(written), content);

        const std::string placed = at("placed-" + std::to_string(size) + ".SV1");
        writeDirectly(placed, content);
        const auto read = files.readFile(placed);
        ASSERT_TRUE(read.ok()) << read.err().text();
        EXPECT_EQ(*read, content);
    }
}

TEST_P(fileSystemTest, readFileIntoGivesTheFileWhateverTheBufferHeld) {
    const bytes content = pattern(70001);
    const std::string path = at("GAME.SV1");
    writeDirectly(path, content);
    const auto expectedInfo = files.readInfo(path);
    ASSERT_TRUE(expectedInfo.ok()) << expectedInfo.err().text();
    struct bufferCase {
        const char* label;
        bytes buffer;
    };
    const std::vector<bufferCase> cases = {
        {"empty", {}},
        {"a smaller file's bytes", pattern(100)},
        {"a larger file's bytes", pattern(200000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        bytes buffer = c.buffer;
        // Copying a vector need not keep spare room, so it is asked for here. The capacities
        // become at least 1, 101 and 200001 bytes, and only the last is sure to exceed the file's
        // 70001.
        buffer.reserve(c.buffer.size() + 1);
        // The comparison is strict: reuse is expected only from a buffer with room for at least
        // one byte more than the file. A buffer of exactly 70001 bytes may be replaced without
        // failing the test.
        const bool roomEnough = buffer.capacity() > content.size();
        const auto* const memory = buffer.data();
        const auto info = files.readFileInto(path, largestReadableFile, buffer);
        ASSERT_TRUE(info.ok()) << info.err().text();
        // Comparing vectors includes their sizes, so bytes left over from the larger file would
        // show here.
        EXPECT_EQ(buffer, content);
        EXPECT_EQ(info->identity, expectedInfo->identity);
        EXPECT_EQ(info->size, content.size());
        if (roomEnough) {
            EXPECT_EQ(buffer.data(), memory) << "a buffer large enough is used again";
        }
    }
}

// Each row reads the file, makes one change and then asks whether the path still holds what was
// read. The answer must be true only while both the file's identity and its bytes are the same.
TEST_P(fileSystemTest, stillHoldsOnlyTheFileThatWasReadWithItsBytes) {
    const bytes content = pattern(100000);
    const std::string path = at("GAME.SV1");
    const auto rewriteAt = [&](std::size_t offset) {
        // The offset is captured by value because the parameter is gone by the time the returned
        // function runs. Path and content are captured by reference and outlive the list of
        // changes.
        return [&, offset] {
            // Opening with in and out together keeps the old content, so one byte changes while
            // identity and size stay as they were.
            std::fstream file(nativePath(path), std::ios::binary | std::ios::in | std::ios::out);
            file.seekp(static_cast<std::streamoff>(offset));
            // Flipping the lowest bit gives a different value whatever the byte was, for example 0
            // becomes 1 and 255 becomes 254.
            const char changed = static_cast<char>(content[offset] ^ 1);
            file.write(&changed, 1);
            ASSERT_TRUE(file.good());
        };
    };
    struct change {
        const char* label;
        std::function<void()> make;
        bool stillHeld;
    };
    const std::vector<change> changes = {
        {"nothing", [] {}, true},
        {"the first byte rewritten in place", rewriteAt(0), false},
        {"a byte in the middle rewritten in place", rewriteAt(content.size() / 2), false},
        {"the last byte rewritten in place", rewriteAt(content.size() - 1), false},
        {"the same bytes written again in place",
         [&] {
             // This write can move the modification time, yet the expected answer is true, so a
             // changed time alone must not count as a changed file.
             std::fstream(nativePath(path), std::ios::binary | std::ios::in | std::ios::out)
                 .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
         },
         true},
        {"one byte more", [&] { std::ofstream(nativePath(path), std::ios::binary | std::ios::app).put('x'); }, false},
        {"one byte less", [&] { stdfs::resize_file(nativePath(path), content.size() - 1); }, false},
        {"replaced by a new file with the same bytes",
         [&] {
             // The new file is made while the old one still exists, so the two cannot share an
             // identity. The rename then puts the same bytes under the old name, and only the
             // identity can give the change away.
             writeDirectly(at("new"), content);
             stdfs::rename(nativePath(at("new")), nativePath(path));
         },
         false},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.label);
        writeDirectly(path, content);
        const auto read = files.readFileAndInfo(path);
        ASSERT_TRUE(read.ok()) << read.err().text();
        c.make();
        const auto held = files.stillHolds(path, *read);
        ASSERT_TRUE(held.ok()) << held.err().text();
        EXPECT_EQ(*held, c.stillHeld);
        stdfs::remove(nativePath(path));
    }
    // A file that is gone is reported as a notFound error, not as a successful answer of false, so
    // callers can tell a missing file from a changed one.
    writeDirectly(path, content);
    const auto read = files.readFileAndInfo(path);
    ASSERT_TRUE(read.ok()) << read.err().text();
    stdfs::remove(nativePath(path));
    const auto gone = files.stillHolds(path, *read);
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.err().code(), errorCode::notFound) << gone.err().text();
}

TEST_P(fileSystemTest, missingFilesAndFoldersAreNotFound) {
    const std::string spare = at("spare.SV1");
    writeDirectly(spare, pattern(10));
    // Turns an unexpected success into an error too, so that results of different types fit in one
    // list and a call that wrongly succeeds goes through the same checks as the rest.
    const auto failureOf = [](const auto& outcome) { return outcome.ok() ? error("succeeded") : outcome.err(); };
    // The first path lacks only its last element, the second lacks the folder as well; both must
    // give the same code.
    for (const std::string& missing : {at("missing.SV1"), joinPath(at("no folder"), "missing.SV1")}) {
        SCOPED_TRACE(missing);
        const std::vector<std::pair<std::string, error>> failures = {
            {"open " + missing + ": ", failureOf(files.readFile(missing))},
            {"", failureOf(files.readInfo(missing))},
            {"", failureOf(files.rename(missing, at("target.SV1")))},
            {"", failureOf(files.renameNoReplace(missing, at("target.SV1")))},
            {"", failureOf(files.rename(spare, joinPath(missing, "x")))},
            {"", failureOf(files.remove(missing))},
        };
        for (const auto& [start, failure] : failures) {
            EXPECT_EQ(failure.code(), errorCode::notFound) << failure.text();
            EXPECT_NE(failure.text().find(missing), std::string::npos) << failure.text();
            // Searching backwards from position 0 can match only at the very start, so this checks
            // how the text begins.
            EXPECT_EQ(failure.text().rfind(start, 0), 0u) << failure.text();
        }
    }
    // The spare file was the source of a rename into a folder that does not exist, so it must
    // still be in place with its bytes.
    EXPECT_EQ(readDirectly(spare), pattern(10));
    EXPECT_FALSE(existsDirectly(at("target.SV1")));

    const std::string noFolder = at("no folder");
    const auto created = files.createExclusive(joinPath(noFolder, "GAME.SV1.bak"), 0600);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.err().code(), errorCode::notFound) << created.err().text();
    const auto temporary = files.createTemporary(noFolder, ".vorlitane-", ".tmp");
    ASSERT_FALSE(temporary.ok());
    EXPECT_EQ(temporary.err().code(), errorCode::notFound) << temporary.err().text();
}

#ifndef _WIN32
// The changed-save check and make-editor's guard against its own template
// rest on these: two files differ in identity, two names of one file share it,
// and size and time are those of the file.
TEST_P(fileSystemTest, readInfoTellsFilesApartAndNamesOfOneFileAlike) {
    writeNew(at("A.SV1"), pattern(10));
    writeNew(at("B.SV1"), pattern(10));
#ifdef _WIN32
    ASSERT_TRUE(CreateHardLinkW(nativePath(at("C.SV1")).c_str(), nativePath(at("A.SV1")).c_str(), nullptr));
#else
    // A hard link makes C.SV1 a second name for the file of A.SV1, while B.SV1 has equal bytes but
    // is a file of its own.
    ASSERT_EQ(::link(at("A.SV1").c_str(), at("C.SV1").c_str()), 0) << std::strerror(errno);
#endif
    const auto a = files.readInfo(at("A.SV1"));
    const auto b = files.readInfo(at("B.SV1"));
    const auto c = files.readInfo(at("C.SV1"));
    ASSERT_TRUE(a.ok() && b.ok() && c.ok());
    EXPECT_NE(a->identity, b->identity);
    EXPECT_EQ(a->identity, c->identity);
    EXPECT_EQ(a->size, 10u);
    EXPECT_EQ(files.readFileAndInfo(at("A.SV1"))->info, *a);

    // A rewrite through the other name shows under both.
    stdfs::last_write_time(nativePath(at("C.SV1")),
                           stdfs::last_write_time(nativePath(at("A.SV1"))) + std::chrono::hours(1));
    // Writing in place through the second name keeps the identity and changes the size from 10 to
    // 12, which must then be seen through the first name.
    writeDirectly(at("C.SV1"), pattern(12));
    const auto rewritten = files.readInfo(at("A.SV1"));
    ASSERT_TRUE(rewritten.ok());
    EXPECT_EQ(rewritten->identity, a->identity);
    EXPECT_EQ(rewritten->size, 12u);
    // The time is set a whole hour past that of B.SV1, so the comparison does not depend on how
    // finely the file system stores times or how fast the test runs.
    stdfs::last_write_time(nativePath(at("C.SV1")),
                           stdfs::last_write_time(nativePath(at("B.SV1"))) + std::chrono::hours(1));
    EXPECT_NE(files.readInfo(at("A.SV1"))->modified, b->modified);
    EXPECT_GT(files.readInfo(at("A.SV1"))->modified, b->modified);
}

TEST_P(fileSystemTest, errorTextIsOperationPathAndSystemMessage) {
    const std::string missing = at("GAME.SV1");
    const auto read = files.readFile(missing);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.err().text(), "open " + missing + ": " + std::strerror(ENOENT));
}
#endif

// A folder takes up a name just as a file does, so both must give alreadyExists. The last check
// makes sure that the refused call did not truncate the file.
TEST_P(fileSystemTest, createExclusiveRefusesAnyExistingName) {
    const std::string file = at("GAME.SV1.bak");
    writeDirectly(file, pattern(5));
    const std::string folder = at("folder");
    stdfs::create_directory(nativePath(folder));
    for (const std::string& taken : {file, folder}) {
        const auto created = files.createExclusive(taken, 0600);
        ASSERT_FALSE(created.ok()) << taken;
        EXPECT_EQ(created.err().code(), errorCode::alreadyExists) << created.err().text();
        EXPECT_NE(created.err().text().find(taken), std::string::npos) << created.err().text();
    }
    EXPECT_EQ(readDirectly(file), pattern(5));
}

TEST_P(fileSystemTest, renameReplacesTheTarget) {
    const std::string from = at(".vorlitane-x.tmp");
    const std::string to = at("GAME.SV1");
    // The lengths differ, 7 against 3, so the content found afterwards shows which file ended up
    // under the target name.
    writeDirectly(from, pattern(7));
    writeDirectly(to, pattern(3));
    const auto renamed = files.rename(from, to);
    ASSERT_TRUE(renamed.ok()) << renamed.err().text();
    EXPECT_EQ(readDirectly(to), pattern(7));
    EXPECT_FALSE(existsDirectly(from));
}

TEST_P(fileSystemTest, renameNoReplaceMovesOnlyToAFreeName) {
    const std::string from = at(".vorlitane-x.tmp");
    const std::string to = at("GAME.SV1.bak");
    writeDirectly(from, pattern(7));
    const auto moved = files.renameNoReplace(from, to);
    ASSERT_TRUE(moved.ok()) << moved.err().text();
    EXPECT_EQ(readDirectly(to), pattern(7));
    EXPECT_FALSE(existsDirectly(from));

    // The source name is free again after the first move, and 9 bytes tell the new source from the
    // 7 already at the target. After the refusal both files must be unchanged.
    writeDirectly(from, pattern(9));
    const auto refused = files.renameNoReplace(from, to);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.err().code(), errorCode::alreadyExists) << refused.err().text();
    EXPECT_EQ(readDirectly(to), pattern(7));
    EXPECT_EQ(readDirectly(from), pattern(9));
}

TEST_P(fileSystemTest, removeDeletesTheFile) {
    const std::string path = at(".vorlitane-x.tmp");
    writeDirectly(path, pattern(4));
    const auto removed = files.remove(path);
    ASSERT_TRUE(removed.ok()) << removed.err().text();
    EXPECT_FALSE(existsDirectly(path));
    const auto again = files.remove(path);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.err().code(), errorCode::notFound) << again.err().text();
}

TEST_P(fileSystemTest, aFolderIsNoFile) {
    const auto read = files.readFile(folder_);
    EXPECT_FALSE(read.ok()) << "read " << read->size() << " bytes from a folder";

    const std::string file = at("GAME.SV1");
    writeDirectly(file, pattern(1));
    const auto folderInfo = files.readInfo(folder_);
    const auto fileInfo = files.readInfo(file);
    ASSERT_TRUE(folderInfo.ok()) << folderInfo.err().text();
    ASSERT_TRUE(fileInfo.ok()) << fileInfo.err().text();
    // The mask keeps the file type bits of a POSIX mode: 0040000 stands for a folder and 0100000
    // for a regular file. Windows has to report the same values, as this test runs there too.
    EXPECT_EQ(folderInfo->mode & 0170000, 0040000u);
    EXPECT_EQ(fileInfo->mode & 0170000, 0100000u);
}

// The editor gives its temporary file the save's bits and then writes it.
TEST_P(fileSystemTest, setModeShowsInReadInfoAndTheHandleStillWrites) {
#ifdef _WIN32
    // Only the owner-write bit exists: the read-only attribute is its absence.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {
        {0644, 0666}, {0444, 0444}, {0600, 0666}, {0400, 0444}, {0200, 0666}};
#else
    // Every mode must appear exactly as requested, without the umask taking bits away as it does
    // at creation.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {
        {0640, 0640}, {0600, 0600}, {0444, 0444}, {0755, 0755}, {0604, 0604}};
#endif
    for (const auto& [requested, shown] : cases) {
        SCOPED_TRACE(requested);
        auto temporary = files.createTemporary(folder_, ".vorlitane-", ".tmp");
        ASSERT_TRUE(temporary.ok()) << temporary.err().text();
        // The mode is set before the write on purpose. With 0444 the file can no longer be opened
        // for writing by an ordinary user, but the handle that is already open must still accept
        // the 100 bytes.
        const auto set = files.setMode(temporary->handle, requested);
        ASSERT_TRUE(set.ok()) << set.err().text();
        const auto written = files.write(temporary->handle, pattern(100));
        ASSERT_TRUE(written.ok()) << written.err().text();
        ASSERT_TRUE(files.close(temporary->handle).ok());
        const auto info = files.readInfo(temporary->path);
        ASSERT_TRUE(info.ok()) << info.err().text();
        EXPECT_EQ(info->mode & 0777, shown);
        EXPECT_EQ(readDirectly(temporary->path), pattern(100));
    }
}

TEST_P(fileSystemTest, createExclusiveGivesTheModeAndStillWrites) {
#ifdef _WIN32
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {{0600, 0666}, {0444, 0444}};
#else
    // POSIX offers no call that only reads the umask, so it is set to 0 and put back at once. A
    // mask of 077, for example, turns the expected 0444 into 0400 and leaves 0600 as it is.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {{0600, 0600 & ~mask}, {0444, 0444 & ~mask}};
#endif
    for (const auto& [requested, shown] : cases) {
        SCOPED_TRACE(requested);
        // The number appears in decimal, so 0600 gives made-384 and 0444 gives made-292. The names
        // must differ because writeNew refuses one that exists.
        const std::string path = at("made-" + std::to_string(requested));
        writeNew(path, pattern(50), requested);
        const auto info = files.readInfo(path);
        ASSERT_TRUE(info.ok()) << info.err().text();
        EXPECT_EQ(info->mode & 0777, shown);
        EXPECT_EQ(readDirectly(path), pattern(50));
    }
}

TEST_P(fileSystemTest, createTemporaryMakesFreshReadWriteFilesInTheFolder) {
    auto first = files.createTemporary(folder_, ".vorlitane-", ".tmp");
    auto second = files.createTemporary(folder_, ".vorlitane-", ".tmp");
    ASSERT_TRUE(first.ok()) << first.err().text();
    ASSERT_TRUE(second.ok()) << second.err().text();
    EXPECT_NE(first->path, second->path);
    for (const temporaryFile* temporary : {&*first, &*second}) {
        const std::string name(lastPathElement(temporary->path));
        // Rebuilding the path from its last element proves that the file lies directly in the
        // requested folder.
        EXPECT_EQ(temporary->path, at(name));
        // The prefix has 11 characters, the part that varies 12 and the suffix 4, together 27. The
        // suffix therefore starts at index 23, which is 11 + 12.
        ASSERT_EQ(name.size(), 11u + 12u + 4u) << name;
        EXPECT_EQ(name.substr(0, 11), ".vorlitane-");
        EXPECT_EQ(name.substr(23), ".tmp");
        EXPECT_TRUE(existsDirectly(temporary->path)) << temporary->path;
        EXPECT_TRUE(readDirectly(temporary->path).empty());
    }
    ASSERT_TRUE(files.write(first->handle, pattern(30)).ok());
    ASSERT_TRUE(files.flush(first->handle).ok());
    // Open for reading as well: the same handle reads back what it wrote.
#ifdef _WIN32
    const HANDLE handle = reinterpret_cast<HANDLE>(first->handle.value);
    // The write left the file position at 30, so without going back to the start the read would
    // find no bytes.
    SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    std::uint8_t back[30] = {};
    DWORD count = 0;
    EXPECT_TRUE(ReadFile(handle, back, sizeof back, &count, nullptr));
#else
    std::uint8_t back[30] = {};
    // pread takes its own offset and ignores the file position, so no seek is needed after the
    // write.
    const auto count = ::pread(static_cast<int>(first->handle.value), back, sizeof back, 0);
#endif
    EXPECT_EQ(static_cast<long long>(count), 30);
    EXPECT_EQ(bytes(back, back + 30), pattern(30));
    ASSERT_TRUE(files.close(first->handle).ok());
    ASSERT_TRUE(files.close(second->handle).ok());
    EXPECT_EQ(readDirectly(first->path), pattern(30));
#ifndef _WIN32
    const auto info = files.readInfo(first->path);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->mode & 0777, 0600u);
#endif
}

#ifdef _WIN32
TEST_P(fileSystemTest, systemMessagesLoseTheirLineBreakAndStop) {
    const auto read = files.readFile(at("GAME.SV1"));
    ASSERT_FALSE(read.ok());
    const std::string text = read.err().text();
    const std::string start = "open " + at("GAME.SV1") + ": ";
    // Makes sure that a message follows the path at all; otherwise the checks on the last
    // character would look at the fixed beginning.
    ASSERT_GT(text.size(), start.size()) << text;
    EXPECT_EQ(text.rfind(start, 0), 0u) << text;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
    EXPECT_NE(text.back(), ' ') << text;
}

TEST_P(fileSystemTest, aFileHeldOpenWithoutDeleteSharingIsNeitherReplacedNorRemoved) {
    const std::string from = at(".vorlitane-x.tmp");
    const std::string save = at("GAME.SV1");
    writeDirectly(from, pattern(7));
    writeDirectly(save, pattern(3));
    // Both files are written before this, because the open handle does not share writing. It stays
    // open until the test ends, so the rename and the remove both meet it.
    heldOpen other(save);
    ASSERT_TRUE(other.ok());
    const auto renamed = files.rename(from, save);
    ASSERT_FALSE(renamed.ok());
    EXPECT_EQ(renamed.err().code(), errorCode::accessDenied) << renamed.err().text();
    const auto removed = files.remove(save);
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.err().code(), errorCode::accessDenied) << removed.err().text();
    // Neither refused call may have changed anything: the save keeps its 3 bytes and the source
    // its 7 under the old name.
    EXPECT_EQ(readDirectly(save), pattern(3));
    EXPECT_EQ(readDirectly(from), pattern(7));
}

TEST_P(fileSystemTest, removeDeletesAReadOnlyFile) {
    const std::string path = at(".vorlitane-x.tmp");
    writeDirectly(path, pattern(4));
    // Windows itself refuses a plain delete of a read-only file, so remove has to deal with the
    // attribute to succeed here.
    makeReadOnly(path);
    const auto removed = files.remove(path);
    ASSERT_TRUE(removed.ok()) << removed.err().text();
    EXPECT_FALSE(existsDirectly(path));
}

TEST_P(fileSystemTest, aRefusedRemoveKeepsTheReadOnlyAttribute) {
    const std::string path = at("GAME.SV1");
    writeDirectly(path, pattern(4));
    makeReadOnly(path);
    heldOpen other(path);
    ASSERT_TRUE(other.ok());
    const auto removed = files.remove(path);
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.err().code(), errorCode::accessDenied) << removed.err().text();
    // If remove clears the attribute in order to delete, it has to restore it when the deletion
    // fails, or the user's file would lose its write protection.
    EXPECT_NE(attributesOf(path) & FILE_ATTRIBUTE_READONLY, 0u);
}

// The counterpart to remove: a read-only target is left alone by rename, with its bytes and its
// attribute, although remove would delete the same file.
TEST_P(fileSystemTest, renameDoesNotReplaceAReadOnlyFile) {
    const std::string from = at(".vorlitane-x.tmp");
    const std::string save = at("GAME.SV1");
    writeDirectly(from, pattern(7));
    writeDirectly(save, pattern(3));
    makeReadOnly(save);
    const auto renamed = files.rename(from, save);
    ASSERT_FALSE(renamed.ok());
    EXPECT_EQ(renamed.err().code(), errorCode::accessDenied) << renamed.err().text();
    EXPECT_EQ(readDirectly(save), pattern(3));
    EXPECT_NE(attributesOf(save) & FILE_ATTRIBUTE_READONLY, 0u);
}
#else
TEST_P(fileSystemTest, aFolderWithoutWritePermissionRefusesNewFiles) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write into any folder";
    }
    const std::string locked = at("locked");
    stdfs::create_directory(nativePath(locked));
    // Reading and entering stay allowed, so the calls can fail only because a new entry may not be
    // added.
    stdfs::permissions(nativePath(locked), stdfs::perms::owner_read | stdfs::perms::owner_exec);
    const auto created = files.createExclusive(joinPath(locked, "GAME.SV1.bak"), 0600);
    const auto temporary = files.createTemporary(locked, ".vorlitane-", ".tmp");
    // Write permission returns before the assertions, because a failing ASSERT leaves the test at
    // once and would otherwise leave the folder locked.
    stdfs::permissions(nativePath(locked), stdfs::perms::owner_all);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.err().code(), errorCode::accessDenied) << created.err().text();
    ASSERT_FALSE(temporary.ok());
    EXPECT_EQ(temporary.err().code(), errorCode::accessDenied) << temporary.err().text();
}
#endif

// Every TEST_P above runs once for each folder. The labels end the test names, as in
// folders/fileSystemTest.removeDeletesTheFile/nonAsciiName, and must differ from each other.
INSTANTIATE_TEST_SUITE_P(folders, fileSystemTest,
                         ::testing::Values(folderCase{"plainName", "saves"}, folderCase{"nonAsciiName", "Jürgen 存档"}),
                         [](const ::testing::TestParamInfo<folderCase>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
}  // namespace vorlitane
