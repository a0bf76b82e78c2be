// pgsave processes editing saves of one folder at the same moment, over and
// over: each waits for the folder's lock in turn, every edit is in the save
// afterwards, the save is whole, and the backup is the save as it was. Native
// only (POSIX processes).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "edit/edit_actions.h"
#include "edit/save_replacement.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"
#include "savegame/save_layout.h"
#include "support/program_start.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"

namespace vorlitane {
namespace {

using namespace std::chrono_literals;

constexpr int rounds = 100;

struct racer {
    const char* action;
    editAction applies;
    pid_t process = 0;
    int status = -1;
};

pid_t start(const std::string& action, const std::string& save, const std::string& errors) {
    return testing::startProgram(PGSAVE_PROGRAM, {action, save}, "/dev/null", errors);
}

// The exit status, or -1 when the process had to be killed after `limit`,
// did not end by itself, or was no child left to wait for.
int finish(pid_t child, std::chrono::steady_clock::time_point limit) {
    int waitStatus = 0;
    for (;;) {
        const pid_t ended = ::waitpid(child, &waitStatus, WNOHANG);
        if (ended == child) {
            break;
        }
        if (ended < 0) {
            return -1;
        }
        if (std::chrono::steady_clock::now() > limit) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &waitStatus, 0);
            return -1;
        }
        std::this_thread::sleep_for(1ms);
    }
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Looks without reaping: a racer that has ended keeps its exit status for
// finish().
bool stillRunning(pid_t child) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

const char* const lockText = "another edit of a save in this folder is under way; nothing was written";

class pgsaveRace : public ::testing::Test {
protected:
    void SetUp() override {
        gameData& data = builtinGameData();
        ASSERT_TRUE(data.loadEquipment());
        const auto limits = data.loadScenario(1);
        ASSERT_TRUE(limits);
        testing::saveBuilder builder;
        builder.scenario(1).turnsLeft(static_cast<std::uint8_t>(limits->turnLimit)).prestige(1234);
        builder.unitAt(1, {.typeID = 5, .strength = 4});
        original_ = builder.bytes();
    }

    std::vector<std::uint8_t> original_;
    const testing::scratchFolder folder_{"race"};
};

// Two edits of one save, or of two saves in one folder, started at once while
// the folder is locked: both wait, each gets its turn once the lock is let go,
// and both edits are in the saves afterwards. A round counts as contended when
// both were still waiting at the release; some rounds must be.
TEST_F(pgsaveRace, editsStartedTogetherWaitTheirTurnAndBothAreDone) {
    gameData& data = builtinGameData();
    for (const bool oneSave : {true, false}) {
        SCOPED_TRACE(oneSave ? "one save" : "two saves in one folder");
        const std::array<std::string, 2> saves = {"GAME.SV1", oneSave ? "GAME.SV1" : "GAME.SV2"};
        int contended = 0;
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            for (const std::string& save : saves) {
                folder_.write(save, original_);
                std::filesystem::remove(testing::nativePath(folder_.at(save + ".bak")));
            }
            std::array<racer, 2> racers{{{"heal-10", actionHealToTen}, {"set-prestige", actionSetPrestige}}};
            auto held = systemFileSystem().lockFolder(folder_.path(), 0ms);
            ASSERT_TRUE(held.ok()) << held.err().text();
            for (std::size_t i = 0; i < racers.size(); ++i) {
                racers[i].process =
                    start(racers[i].action, folder_.at(saves[i]), folder_.at("err" + std::to_string(i)));
                ASSERT_NE(racers[i].process, 0);
            }
            std::this_thread::sleep_for(30ms);
            const bool bothWaiting = stillRunning(racers[0].process) && stillRunning(racers[1].process);
            for (const std::string& save : saves) {
                EXPECT_EQ(folder_.read(save), original_) << save << ": an edit went past a held lock";
            }
            ASSERT_TRUE(systemFileSystem().close(*held).ok());
            const auto limit = std::chrono::steady_clock::now() + 20s;
            for (racer& r : racers) {
                r.status = finish(r.process, limit);
            }
            contended += bothWaiting ? 1 : 0;

            std::array<std::vector<std::uint8_t>, 2> expected = {original_, original_};
            for (std::size_t i = 0; i < racers.size(); ++i) {
                ASSERT_EQ(racers[i].status, 0)
                    << racers[i].action << ": " << text(folder_.read("err" + std::to_string(i)));
                auto& into = expected[oneSave ? 0 : i];
                auto edited = transformSave(into, racers[i].applies, data);
                ASSERT_TRUE(edited.ok());
                into = edited->bytes;
            }
            EXPECT_EQ(folder_.read(saves[0]), expected[0]);
            EXPECT_EQ(folder_.read(saves[0] + ".bak"), original_);
            if (!oneSave) {
                EXPECT_EQ(folder_.read(saves[1]), expected[1]);
                EXPECT_EQ(folder_.read(saves[1] + ".bak"), original_);
            }
        }
        std::printf("%s: both edits were waiting on the lock when it was let go in %d of %d rounds\n",
                    oneSave ? "one save" : "two saves", contended, rounds);
        EXPECT_GT(contended, 0) << "the processes never contended";
    }
}

// Two pgsave processes on one save at the same moment, with nothing staged:
// both wait their turn, so both edits are done every time.
TEST_F(pgsaveRace, noEditReportedAsDoneIsLost) {
    gameData& data = builtinGameData();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        folder_.write("GAME.SV1", original_);
        std::filesystem::remove(testing::nativePath(folder_.at("GAME.SV1.bak")));
        std::array<racer, 2> racers{{{"heal-10", actionHealToTen}, {"set-prestige", actionSetPrestige}}};
        for (std::size_t i = 0; i < racers.size(); ++i) {
            racers[i].process = start(racers[i].action, folder_.at("GAME.SV1"), folder_.at("err" + std::to_string(i)));
        }
        const auto limit = std::chrono::steady_clock::now() + 20s;
        for (racer& r : racers) {
            ASSERT_NE(r.process, 0);
            r.status = finish(r.process, limit);
        }
        std::vector<std::uint8_t> expected = original_;
        for (std::size_t i = 0; i < racers.size(); ++i) {
            ASSERT_EQ(racers[i].status, 0) << racers[i].action << ": " << text(folder_.read("err" + std::to_string(i)));
            auto edited = transformSave(expected, racers[i].applies, data);
            ASSERT_TRUE(edited.ok());
            expected = edited->bytes;
        }
        ASSERT_EQ(folder_.read("GAME.SV1"), expected);
        EXPECT_EQ(folder_.read("GAME.SV1.bak"), original_);
        EXPECT_EQ(folder_.names(), (std::vector<std::string>{"GAME.SV1", "GAME.SV1.bak", "err0", "err1"}));
    }
}

// A lock held past the wait turns the edit away with the lock's own words, and
// nothing is written.
TEST_F(pgsaveRace, aLockHeldPastTheWaitTurnsTheEditAway) {
    folder_.write("GAME.SV1", original_);
    auto held = systemFileSystem().lockFolder(folder_.path(), 0ms);
    ASSERT_TRUE(held.ok()) << held.err().text();
    const auto before = std::chrono::steady_clock::now();
    const pid_t edit = start("heal-10", folder_.at("GAME.SV1"), folder_.at("err"));
    ASSERT_NE(edit, 0);
    EXPECT_EQ(finish(edit, before + 20s), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - before, folderLockWait);
    ASSERT_TRUE(systemFileSystem().close(*held).ok());

    EXPECT_EQ(text(folder_.read("err")), "pgsave: " + folder_.at("GAME.SV1") + ": " + lockText + "\n");
    EXPECT_EQ(folder_.read("GAME.SV1"), original_);
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"GAME.SV1", "err"}));
}

}  // namespace
}  // namespace vorlitane
