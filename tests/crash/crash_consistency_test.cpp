// editFile on real files, in a child process that is killed with SIGKILL right
// after its n-th file operation, for n = 1, 2, ... until an edit gets through
// without being killed. After every kill the save is the old or the new file
// in full, the backup is absent or the original in full, the only other thing
// left is a stale ".vorlitane-*.tmp" file, and the next edit succeeds without
// reading or removing that file.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "edit/edit_file.h"
#include "platform/safe_write.h"
#include "support/process_watchdog.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"

namespace vorlitane {
namespace {

using namespace std::chrono_literals;
using testing::saveBuilder;
using testing::scratchFolder;

// Forwards to another file system and kills the process right after the
// operation with number `killAfter` (counted from 1) has returned; 0 never
// kills. The names of the operations seen are kept.
class killingFileSystem final : public fileSystem {
public:
    // The inner file system is kept by reference, so it must outlive this object.
    killingFileSystem(fileSystem& inner, int killAfter) : inner_(inner), killAfter_(killAfter) {}

    const std::vector<std::string>& operations() const { return operations_; }

    result<fileContents> readFileUpTo(const std::string& path, std::uint64_t largest) override {
        // The inner call is an argument of done(), so it has returned and had its effect before
        // done() decides about the kill. Every operation has to pass through done(), or the
        // numbers no longer match the steps of an edit.
        return done("readFile", inner_.readFileUpTo(path, largest));
    }
    result<fileInfo> readInfo(const std::string& path) override { return done("readInfo", inner_.readInfo(path)); }
    result<std::string> followLinks(const std::string& path) override {
        return done("followLinks", inner_.followLinks(path));
    }
    result<fileHandle> lockFolder(const std::string& folder, std::chrono::milliseconds wait) override {
        return done("lockFolder", inner_.lockFolder(folder, wait));
    }
    result<fileHandle> createExclusive(const std::string& path, std::uint32_t mode) override {
        return done("createExclusive", inner_.createExclusive(path, mode));
    }
    result<temporaryFile> createTemporary(const std::string& folder, const std::string& prefix,
                                          const std::string& suffix) override {
        return done("createTemporary", inner_.createTemporary(folder, prefix, suffix));
    }
    result<void> setMode(fileHandle file, std::uint32_t mode) override {
        return done("setMode", inner_.setMode(file, mode));
    }
    result<void> setOwner(fileHandle file, std::uint32_t owner, std::uint32_t group) override {
        return done("setOwner", inner_.setOwner(file, owner, group));
    }
    result<void> write(fileHandle file, std::span<const std::uint8_t> bytes) override {
        return done("write", inner_.write(file, bytes));
    }
    result<void> flush(fileHandle file) override { return done("flush", inner_.flush(file)); }
    result<void> close(fileHandle file) override { return done("close", inner_.close(file)); }
    result<void> rename(const std::string& from, const std::string& to) override {
        return done("rename", inner_.rename(from, to));
    }
    result<void> renameNoReplace(const std::string& from, const std::string& to) override {
        return done("renameNoReplace", inner_.renameNoReplace(from, to));
    }
    result<void> remove(const std::string& path) override { return done("remove", inner_.remove(path)); }
    result<void> flushFolder(const std::string& folder) override {
        return done("flushFolder", inner_.flushFolder(folder));
    }
    result<std::vector<folderEntry>> listFolder(const std::string& folder) override {
        return done("listFolder", inner_.listFolder(folder));
    }

private:
    // Records the name first and compares afterwards, so the size of the list is the number of
    // this operation: with killAfter_ 3, the third call finds size 3 and dies. An operation that
    // failed counts as well. With 0 the comparison cannot hold, because the list has at least one
    // name by then.
    template <class T>
    T done(const char* operation, T outcome) {
        operations_.emplace_back(operation);
        if (static_cast<int>(operations_.size()) == killAfter_) {
            ::kill(::getpid(), SIGKILL);
        }
        return outcome;
    }

    fileSystem& inner_;
    int killAfter_;
    // In a killed child this list is lost with the process, so step names have to come from a run
    // in the test's own process.
    std::vector<std::string> operations_;
};

// Only death by SIGKILL is `killed`. Another signal or a non-zero exit is `failed`, so a crash
// inside the edit is not taken for a planned kill.
enum class childEnd { killed, succeeded, failed };

// Runs the edit in a child process that dies after operation `killAfter`.
childEnd editInChild(const std::string& path, editAction action, int killAfter) {
    // The child edits the same folder on disk as the parent sees, so what it wrote before the kill
    // stays there for the parent to inspect.
    const pid_t child = ::fork();
    if (child == 0) {
        killingFileSystem files(systemFileSystem(), killAfter);
        // The exit status is all the parent learns from the child. The child has to end right
        // after this: if it returned, it would run the rest of the test a second time on the
        // parent's folder.
        const auto edited = editFile(path, action, files);
        ::_exit(edited ? 0 : 1);  // no gtest or stdio teardown in the child
    }
    int status = 0;
    if (child < 0) {
        ADD_FAILURE() << "cannot run the child process";
        return childEnd::failed;
    }
    // A child that hangs would keep waitpid() below blocked without end, hence the limit of 60
    // seconds.
    const testing::processWatchdog watchdog(60s, "waiting for the edit in child process " + std::to_string(child) +
                                                     ", to be killed after operation " + std::to_string(killAfter));
    if (::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "cannot wait for the child process";
        return childEnd::failed;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return childEnd::killed;
    }
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? childEnd::succeeded : childEnd::failed;
}

// The name must be longer than prefix and suffix together, so the two cannot overlap and something
// stands between them: ".vorlitane-.tmp" is refused, ".vorlitane-x.tmp" is accepted. The length
// check comes first because the subtraction in the last comparison would wrap around for a shorter
// name.
bool isTemporaryName(const std::string& name) {
    const std::string prefix = temporaryPrefix;
    const std::string suffix = temporarySuffix;
    return name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Returns 0 when the file cannot be examined, which differs from the mode the test sets, so a
// missing save fails the comparison too. The mask drops the file type bits.
std::uint32_t permissionsOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777u : 0;
}

struct crashCase {
    const char* name;
    bool backupExists;  // a backup from an earlier edit, holding other bytes
};

class crashConsistencyTest : public ::testing::TestWithParam<crashCase> {};

TEST_P(crashConsistencyTest, killedAtEveryStepLeavesOldOrNewSaveAndCompleteBackup) {
    constexpr editAction action = actionHealToTen;
    constexpr std::uint32_t saveMode = 0640;
    saveBuilder builder;
    builder.unitAt(1, {.strength = 7}).unitAt(2, {.strength = 0}).unitAt(3, {.strength = 12});
    const std::vector<std::uint8_t> original = builder.bytes();
    // The expected bytes are computed in memory, apart from any file, so both possible states of
    // the save are known before the first kill.
    const auto expected = transformSave(original, action);
    ASSERT_TRUE(expected.ok());
    ASSERT_EQ(expected->changes, 2);
    const std::vector<std::uint8_t>& edited = expected->bytes;
    const std::vector<std::uint8_t> earlierBackup = saveBuilder(original.size(), 99).bytes();
    // A backup that already exists has to stay as it is. Without one, the edit has to store the
    // original bytes.
    const std::vector<std::uint8_t>& backup = GetParam().backupExists ? earlierBackup : original;
    const auto prepare = [&](const scratchFolder& folder) {
        folder.write("GAME.SV1", original);
        ASSERT_EQ(::chmod(folder.at("GAME.SV1").c_str(), saveMode), 0);
        if (GetParam().backupExists) {
            folder.write("GAME.SV1.bak", earlierBackup);
        }
    };

    // The operations of one uninterrupted edit, to name the step of each kill.
    std::vector<std::string> steps;
    {
        scratchFolder folder;
        prepare(folder);
        // With 0 the wrapper only records, and it runs in this process so that its list is still
        // there afterwards.
        killingFileSystem recorder(systemFileSystem(), 0);
        ASSERT_TRUE(editFile(folder.at("GAME.SV1"), action, recorder).ok());
        steps = recorder.operations();
    }

    int killAfter = 1;
    // Each round starts from a fresh folder, so nothing left by one kill reaches the next. The
    // loop ends at the first edit that was not killed.
    for (;; ++killAfter) {
        scratchFolder folder;
        const std::string save = folder.at("GAME.SV1");
        prepare(folder);

        const childEnd end = editInChild(save, action, killAfter);
        if (end != childEnd::killed) {
            EXPECT_EQ(end, childEnd::succeeded) << "the edit failed without a kill";
            EXPECT_EQ(folder.read("GAME.SV1"), edited);
            break;
        }
        // Keeps the index steps[killAfter - 1] in range and stops a loop whose edits would go on
        // being killed past the recorded length.
        ASSERT_LE(static_cast<std::size_t>(killAfter), steps.size()) << "more operations than an edit takes";
        SCOPED_TRACE("killed after operation " + std::to_string(killAfter) + ", " + steps[killAfter - 1]);

        // What the kill left.
        const std::vector<std::uint8_t> saveAfterKill = folder.read("GAME.SV1");
        // Decides what is demanded below: a replaced save needs its backup in place and leaves the
        // next edit nothing to change.
        const bool saveWasReplaced = saveAfterKill == edited;
        EXPECT_TRUE(saveWasReplaced || saveAfterKill == original) << "the save is neither the old nor the new file";
        EXPECT_EQ(permissionsOf(save), saveMode);
        if (folder.exists("GAME.SV1.bak")) {
            EXPECT_EQ(folder.read("GAME.SV1.bak"), backup);
        } else {
            EXPECT_FALSE(saveWasReplaced) << "the save was replaced before its backup existed";
        }
        // The contents are copied now, before the next edit runs, so that a later change to a
        // stale file can be noticed.
        std::map<std::string, std::vector<std::uint8_t>> stale;
        for (const std::string& name : folder.names()) {
            if (isTemporaryName(name)) {
                stale[name] = folder.read(name);
            } else {
                EXPECT_TRUE(name == "GAME.SV1" || name == "GAME.SV1.bak") << "left behind: " << name;
            }
        }
        // Two would mean that an edit starts a second temporary file while its first still exists.
        EXPECT_LE(stale.size(), 1u);

        // The next edit, uninterrupted, finishes the job and leaves the stale file alone.
        const auto next = editFile(save, action);
        ASSERT_TRUE(next.ok()) << next.err().text();
        // 0 changes if the kill came after the save was replaced, otherwise the full 2.
        EXPECT_EQ(*next, saveWasReplaced ? 0 : expected->changes);
        EXPECT_EQ(folder.read("GAME.SV1"), edited);
        // Also catches a next edit that would store the already edited save over the backup.
        EXPECT_EQ(folder.read("GAME.SV1.bak"), backup);
        for (const auto& [name, bytes] : stale) {
            EXPECT_EQ(folder.read(name), bytes) << name << " was touched";
        }
        std::size_t temporaries = 0;
        for (const std::string& name : folder.names()) {
            temporaries += isTemporaryName(name) ? 1 : 0;
        }
        EXPECT_EQ(temporaries, stale.size()) << "the next edit left a temporary file of its own";
    }
    // Every operation was a kill point once, and then the edit went through.
    EXPECT_EQ(static_cast<std::size_t>(killAfter), steps.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(editFile, crashConsistencyTest,
                         ::testing::Values(crashCase{"firstEdit", false}, crashCase{"backupExists", true}),
                         [](const ::testing::TestParamInfo<crashCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vorlitane
