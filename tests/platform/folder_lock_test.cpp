// The real lockFolder against a holder in another process: on Windows the
// thread that holds the mutex could take it again, so a lock that is never
// let go would not show within one process.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "base/path.h"
#include "platform/file_system.h"
#include "support/scratch_folder.h"

#ifdef _WIN32
#include <windows.h>

#include "base/text.h"
#else
#include <signal.h>
#include <sys/wait.h>

#include "support/program_start.h"
#endif

namespace vorlitane {
namespace {

using namespace std::chrono_literals;
using testing::scratchFolder;

bool waitFor(const std::string& path) {
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (!std::filesystem::exists(testing::nativePath(path))) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

void create(const std::string& path) { std::ofstream(testing::nativePath(path)) << "1"; }

// tests/platform/lock_holder, started on `folder` with its signals in `signals`.
class holderProcess {
public:
    holderProcess(const std::string& folder, const std::string& signals) {
#ifdef _WIN32
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring program(self);
        program.erase(program.find_last_of(L"\\/") + 1);
        program += L"lock_holder.exe";
        std::wstring line =
            L"\"" + program + L"\" \"" + toUtf16<wchar_t>(folder) + L"\" \"" + toUtf16<wchar_t>(signals) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &started)) {
            CloseHandle(started.hThread);
            process_ = started.hProcess;
        }
#else
        process_ = testing::startProgram(LOCK_HOLDER_PROGRAM, {folder, signals}, "/dev/null", "/dev/null");
#endif
    }
    ~holderProcess() {
        if (running()) {
            kill();
        }
    }
    holderProcess(const holderProcess&) = delete;
    holderProcess& operator=(const holderProcess&) = delete;

    bool running() const {
#ifdef _WIN32
        return process_ != nullptr;
#else
        return process_ != 0;
#endif
    }

    // Ends it at once, as a crash would.
    void kill() {
#ifdef _WIN32
        TerminateProcess(process_, 9);
        static_cast<void>(exitStatus());
#else
        ::kill(process_, SIGKILL);
        static_cast<void>(exitStatus());
#endif
    }

    // Waits for its end; -1 when it did not end normally.
    int exitStatus() {
#ifdef _WIN32
        WaitForSingleObject(process_, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        CloseHandle(process_);
        process_ = nullptr;
        return static_cast<int>(code);
#else
        int status = 0;
        ::waitpid(process_, &status, 0);
        process_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    }

private:
#ifdef _WIN32
    HANDLE process_ = nullptr;
#else
    pid_t process_ = 0;
#endif
};

class folderLockTest : public ::testing::Test {
protected:
    scratchFolder saves_{"saves"};
    scratchFolder signals_{"signals"};
    fileSystem& files_ = systemFileSystem();
};

TEST_F(folderLockTest, aHeldLockIsBusyAfterTheWaitAndTakenOnceItsHolderLetsGo) {
    holderProcess holder(saves_.path(), signals_.path());
    ASSERT_TRUE(holder.running());
    ASSERT_TRUE(waitFor(signals_.at("locked")));

    const auto before = std::chrono::steady_clock::now();
    auto busy = files_.lockFolder(saves_.path(), 300ms);
    const auto waited = std::chrono::steady_clock::now() - before;
    ASSERT_FALSE(busy.ok());
    EXPECT_EQ(busy.err().code(), errorCode::busy) << busy.err().text();
    EXPECT_GE(waited, 250ms);
    EXPECT_LT(waited, 5s);

    // Let go while this one waits: the holder is told to let go only once
    // this one has waited a while and is still waiting; it gets the lock soon
    // after, not at the end of its wait.
    std::atomic<bool> waiting = false;
    std::atomic<bool> returned = false;
    std::chrono::steady_clock::duration waitedForRelease{};
    std::optional<result<fileHandle>> taken;
    std::thread waiter([&] {
        const auto start = std::chrono::steady_clock::now();
        waiting = true;
        taken = files_.lockFolder(saves_.path(), 20s);
        waitedForRelease = std::chrono::steady_clock::now() - start;
        returned = true;
    });
    while (!waiting) {
        std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(300ms);
    const bool stillWaiting = !returned;
    const auto releasedAt = std::chrono::steady_clock::now();
    create(signals_.at("release"));
    waiter.join();
    const auto afterRelease = std::chrono::steady_clock::now() - releasedAt;
    ASSERT_TRUE(taken.has_value() && taken->ok()) << (taken && !taken->ok() ? taken->err().text() : "");
    EXPECT_TRUE(stillWaiting) << "the lock was taken while its holder held it";
    EXPECT_GE(waitedForRelease, 250ms);
    EXPECT_LT(afterRelease, 5s) << "the wait went on after the holder let go";
    EXPECT_TRUE(waitFor(signals_.at("released")));  // it lets go, then says so
    EXPECT_TRUE(files_.close(**taken).ok());
    create(signals_.at("exit"));
    EXPECT_EQ(holder.exitStatus(), 0);
}

TEST_F(folderLockTest, aLockIsFreeOnceItsHolderDies) {
    holderProcess holder(saves_.path(), signals_.path());
    ASSERT_TRUE(holder.running());
    ASSERT_TRUE(waitFor(signals_.at("locked")));
    ASSERT_EQ(files_.lockFolder(saves_.path(), 0ms).err().code(), errorCode::busy);

    holder.kill();

    auto taken = files_.lockFolder(saves_.path(), 0ms);
    ASSERT_TRUE(taken.ok()) << taken.err().text();
    EXPECT_TRUE(files_.close(*taken).ok());
}

TEST_F(folderLockTest, aLockThisProcessLetGoIsFreeAgain) {
    auto first = files_.lockFolder(saves_.path(), 0ms);
    ASSERT_TRUE(first.ok()) << first.err().text();
    ASSERT_TRUE(files_.close(*first).ok());
    // Another process sees it free.
    holderProcess holder(saves_.path(), signals_.path());
    ASSERT_TRUE(holder.running());
    EXPECT_TRUE(waitFor(signals_.at("locked")));
    create(signals_.at("release"));
    create(signals_.at("exit"));
    EXPECT_EQ(holder.exitStatus(), 0);
}

// A folder that cannot be locked for any other reason is no "file system
// without locks".
TEST_F(folderLockTest, aMissingFolderIsNotFoundRatherThanUnsupported) {
    auto lock = files_.lockFolder(saves_.at("missing"), 0ms);
    ASSERT_FALSE(lock.ok());
    EXPECT_EQ(lock.err().code(), errorCode::notFound) << lock.err().text();
}

}  // namespace
}  // namespace vorlitane
