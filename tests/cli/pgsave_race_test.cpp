// Two pgsave processes editing one save at the same moment, over and over:
// every edit reported as done is in the save afterwards, the save is whole,
// and the backup is the save as it was. Native only (POSIX processes).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "edit/edit_actions.h"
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

// The exit status, or -1 when the process had to be killed after `limit`.
int finish(pid_t child, std::chrono::steady_clock::time_point limit) {
    int waitStatus = 0;
    while (::waitpid(child, &waitStatus, WNOHANG) == 0) {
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

TEST(pgsaveRace, noEditReportedAsDoneIsLost) {
    gameData& data = builtinGameData();
    ASSERT_TRUE(data.loadEquipment());
    const auto limits = data.loadScenario(1);
    ASSERT_TRUE(limits);
    testing::saveBuilder builder;
    builder.scenario(1).turnsLeft(static_cast<std::uint8_t>(limits->turnLimit)).prestige(1234);
    builder.unitAt(1, {.typeID = 5, .strength = 4});
    const std::vector<std::uint8_t> original = builder.bytes();
    const testing::scratchFolder folder("race");

    int bothDone = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        folder.write("GAME.SV1", original);
        std::filesystem::remove(testing::nativePath(folder.at("GAME.SV1.bak")));
        std::array<racer, 2> racers{{{"heal-10", actionHealToTen}, {"set-prestige", actionSetPrestige}}};
        for (std::size_t i = 0; i < racers.size(); ++i) {
            racers[i].process = start(racers[i].action, folder.at("GAME.SV1"), folder.at("err" + std::to_string(i)));
        }
        const auto limit = std::chrono::steady_clock::now() + 20s;
        for (racer& r : racers) {
            ASSERT_NE(r.process, 0);
            r.status = finish(r.process, limit);
        }

        // The save holds exactly the edits reported as done, in either order.
        std::vector<std::uint8_t> expected = original;
        int done = 0;
        for (std::size_t i = 0; i < racers.size(); ++i) {
            const racer& r = racers[i];
            ASSERT_TRUE(r.status == 0 || r.status == 1) << r.action << " ended with " << r.status;
            if (r.status == 0) {
                auto edited = transformSave(expected, r.applies, data);
                ASSERT_TRUE(edited.ok());
                expected = edited->bytes;
                ++done;
            } else {
                EXPECT_NE(text(folder.read("err" + std::to_string(i))), "") << r.action << " failed without a word";
            }
        }
        bothDone += done == 2 ? 1 : 0;
        ASSERT_EQ(folder.read("GAME.SV1"), expected)
            << "edits done: " << done << "; errors: " << text(folder.read("err0")) << text(folder.read("err1"));
        if (done > 0) {
            EXPECT_EQ(folder.read("GAME.SV1.bak"), original);
        }
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"GAME.SV1", "GAME.SV1.bak", "err0", "err1"}));
    }
    std::printf("both edits done in %d of %d rounds\n", bothDone, rounds);
}

}  // namespace
}  // namespace vorlitane
