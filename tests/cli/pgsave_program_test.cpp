// The built program itself, run as a user runs it: the arguments reach it
// exactly as given, its two output streams stay apart and its exit status
// comes back. Native only (POSIX process start).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "savegame/builtin_files.h"
#include "savegame/game_data.h"
#include "savegame/save_layout.h"
#include "support/process_watchdog.h"
#include "support/program_start.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"

namespace vorlitane {
namespace {

struct programRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// `output` receives standard output: a capture file unless given.
using namespace std::chrono_literals;

programRun runProgram(const std::vector<std::string>& args, const char* output = nullptr) {
    const testing::scratchFolder capture("capture");
    const std::string out = output == nullptr ? capture.at("out") : std::string(output);
    const pid_t child = testing::startProgram(PGSAVE_PROGRAM, args, out, capture.at("err"));
    programRun run;
    if (child == 0) {
        return run;
    }
    int waitStatus = 0;
    {
        std::string command = "pgsave";
        for (const std::string& arg : args) {
            command += " " + arg;
        }
        const testing::processWatchdog watchdog(60s, "waiting for `" + command + "` to end");
        waitpid(child, &waitStatus, 0);
    }
    run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    run.out = output == nullptr ? text(capture.read("out")) : std::string();
    run.err = text(capture.read("err"));
    return run;
}

TEST(pgsaveProgram, answersVersionAndRefusesAnUnknownAction) {
    const programRun version = runProgram({"--version"});
    EXPECT_EQ(version.status, 0);
#ifdef VORLITANE_STANDIN_DATA
    EXPECT_EQ(version.out, "pgsave " VORLITANE_TEST_VERSION
                           "\nGame data built in: the stand-in data set, which cannot edit real saves\n");
#else
    EXPECT_TRUE(std::regex_match(version.out, std::regex("pgsave " VORLITANE_TEST_VERSION
                                                         "\nGame data built in: the game's own files \\(PANZEQUP\\.EQP "
                                                         "SHA-256 [0-9a-f]{64}\\)\n")))
        << version.out;
#endif
    EXPECT_EQ(version.err, "");

    const programRun unknown = runProgram({"frobnicate", "GAME.SV1"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "pgsave: unknown action 'frobnicate'; try 'pgsave --help'\n");
}

// With the game data built into the program, on a save in a folder and under
// a name that a shell would have to quote.
TEST(pgsaveProgram, editsAndShowsASaveWithItsBuiltInGameData) {
    gameData& data = builtinGameData();
    ASSERT_TRUE(data.loadEquipment());
    const auto limits = data.loadScenario(1);
    ASSERT_TRUE(limits);
    constexpr std::uint16_t type = 5;
    testing::saveBuilder save;
    save.scenario(1).turnsLeft(static_cast<std::uint8_t>(limits->turnLimit));
    save.unitAt(1, {.typeID = type, .strength = 4, .fuel = 3, .ammunition = 2, .experienceLow = 7});
    const testing::scratchFolder folder("Spielst\u00e4nde");
    folder.write("my game $1.SV1", save.bytes());
    const std::string path = folder.at("my game $1.SV1");

    const programRun edit = runProgram({"heal-10", path, folder.at("GAME.SV2")});

    EXPECT_EQ(edit.status, 1);
    EXPECT_EQ(edit.out, path + ": Units restored to strength 10 (1 units). Original backup: my game $1.SV1.bak\n");
    EXPECT_EQ(edit.err.rfind("pgsave: " + folder.at("GAME.SV2") + ": cannot open saved game: ", 0), 0u) << edit.err;
    EXPECT_EQ(folder.read("my game $1.SV1").at(save.recordOffset(1) + layout::strengthByte), 10);
    EXPECT_EQ(folder.read("my game $1.SV1.bak"), save.bytes());

    const programRun info = runProgram({"info", path});

    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.err, "");
#ifdef VORLITANE_STANDIN_DATA
    const std::string turnLimit = "22";
    const std::string name = "Standin Tank 01     ";
#else
    // Straight from the built-in bytes: the type's record, name padded to 20.
    ASSERT_TRUE(builtinDataArea().ok());
    const auto equipment = builtinDataArea()->read("PANZEQUP.EQP");
    ASSERT_TRUE(equipment.ok());
    const auto record = equipment->subspan(2 + type * equipmentRecordSize, equipmentNameSize);
    std::string name(record.begin(), std::find(record.begin(), record.end(), 0));
    name.resize(equipmentNameSize, ' ');
    const std::string turnLimit = std::to_string(limits->turnLimit);
#endif
    EXPECT_EQ(info.out, "Scenario 1, turn 1/" + turnLimit +
                            ", 1 active, 0 destroyed.\n"
                            "\n"
                            "Slot  Type  Equipment             Str    Exp  Fuel  Ammo  State      Transport\n"
                            "   1     5  " +
                            name + "   10      7     3     2  active     -\n");
}

// Output lost on a full disk is no success.
TEST(pgsaveProgram, aFullStandardOutputFailsTheRun) {
    const programRun run = runProgram({"--version"}, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pgsave: cannot write the output\n");
}

}  // namespace
}  // namespace vorlitane
