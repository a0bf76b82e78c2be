// The built program itself, run as a user runs it: the arguments reach it
// exactly as given, its two output streams stay apart and its exit status
// comes back. Native only (POSIX process start).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs the built pgsave program as a child process and checks its exit status, its two streams and
// the files it leaves behind. runProgram does this for the tests that need no special start: it
// sends the streams to files, waits for the child and returns what it read back. The closed-pipe
// test spawns the child itself, because it needs a pipe as standard output and a signal setting.
// Tests that edit build a save in memory, write it to a scratch folder and compare the bytes after
// the child has ended.
extern char** environ;

namespace vorlitane {
namespace {

// The status stays -1 when no child was started or a signal ended it; an exit status read with
// WEXITSTATUS lies in 0 to 255, so the two cannot be confused.
struct programRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// `output` receives standard output: a capture file unless given.
using namespace std::chrono_literals;

// Both streams go to files rather than pipes, so the child cannot block on a full pipe while this
// process sits in waitpid. The captures have a folder of their own and do not mix with the saves
// under test.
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
        // Joined for the watchdog's message alone, without quoting; the child got the arguments as
        // separate strings.
        std::string command = "pgsave";
        for (const std::string& arg : args) {
            command += " " + arg;
        }
        // waitpid has no time limit of its own. The inner block ends the watchdog as soon as the
        // child is reaped, before the captures are read.
        const testing::processWatchdog watchdog(60s, "waiting for `" + command + "` to end");
        waitpid(child, &waitStatus, 0);
    }
    run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    // With an output given by the caller there is no "out" file in the capture folder, so the text
    // stays empty.
    run.out = output == nullptr ? text(capture.read("out")) : std::string();
    run.err = text(capture.read("err"));
    return run;
}

// A save of scenario 1 whose one unit heal-10 heals.
void makeHealableSave(testing::saveBuilder& save) {
    // A failed ASSERT returns from this helper alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    gameData& data = builtinGameData();
    ASSERT_TRUE(data.loadEquipment());
    const auto limits = data.loadScenario(1);
    ASSERT_TRUE(limits);
    // Turns left equal to the limit means turn 1, since the turn is limit - turns left + 1.
    save.scenario(1).turnsLeft(static_cast<std::uint8_t>(limits->turnLimit));
    save.unitAt(1, {.typeID = 5, .strength = 4});
}

TEST(pgsaveProgram, answersVersionAndRefusesAnUnknownAction) {
    const programRun version = runProgram({"--version"});
    EXPECT_EQ(version.status, 0);
#ifdef VORLITANE_STANDIN_DATA
    EXPECT_EQ(version.out, "pgsave " VORLITANE_TEST_VERSION
                           "\nGame data built in: the stand-in data set, which cannot edit real saves\n");
#else
    // The hash depends on the game files built in, so only its form is checked; regex_match must
    // cover the whole output.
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
    // Strength, fuel, ammunition and experience all differ, so a swapped column in the info table
    // below would show.
    save.unitAt(1, {.typeID = type, .strength = 4, .fuel = 3, .ammunition = 2, .experienceLow = 7});
    const testing::scratchFolder folder("Spielst\u00e4nde");
    folder.write("my game $1.SV1", save.bytes());
    const std::string path = folder.at("my game $1.SV1");

    // The second save does not exist: the run must still edit the first and then end with status
    // 1.
    const programRun edit = runProgram({"heal-10", path, folder.at("GAME.SV2")});

    EXPECT_EQ(edit.status, 1);
    EXPECT_EQ(edit.out, path + ": Units restored to strength 10 (1 units). Original backup: my game $1.SV1.bak\n");
    // rfind from position 0 compared with 0 tests for a prefix; the reason that follows it is left
    // unchecked.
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
    // The name ends at its first zero byte; one that fills the field has none, and find then
    // returns the end.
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
    // Every write to /dev/full fails for want of space, so status 1 comes from the lost output:
    // --version alone gives 0.
    const programRun run = runProgram({"--version"}, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pgsave: cannot write the output\n");
}

// `pgsave heal-10 A B C | head -1`: the reader goes away, yet every save is
// edited, and the lost output fails the run as a full disk does. The program
// starts with SIGPIPE at its default, as from a shell.
TEST(pgsaveProgram, aClosedPipeEndsNoBatch) {
    testing::saveBuilder save;
    ASSERT_NO_FATAL_FAILURE(makeHealableSave(save));
    const testing::scratchFolder folder("pipe");
    std::vector<std::string> args{"heal-10"};
    for (const char* name : {"A.SV1", "B.SV1", "C.SV1"}) {
        folder.write(name, save.bytes());
        args.push_back(folder.at(name));
    }
    // The pointers lead into the strings of args, which must not change or go away before
    // posix_spawn has returned.
    std::vector<char*> argv{const_cast<char*>(PGSAVE_PROGRAM)};
    for (std::string& argument : args) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);  // no reader, from the start
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    const std::string errors = folder.at("err");
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A signal ignored by the parent stays ignored in a spawned program, so the default is asked
    // for here. The set takes effect only with the POSIX_SPAWN_SETSIGDEF flag.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    // The result is checked after the clean-up below, so a failed start leaves no open descriptor
    // or spawn object behind.
    const int spawned = posix_spawn(&child, PGSAVE_PROGRAM, &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    ASSERT_EQ(spawned, 0);
    int waitStatus = 0;
    ASSERT_EQ(::waitpid(child, &waitStatus, 0), child);

    // Death by SIGPIPE would show here as a signal instead of an exit status.
    ASSERT_TRUE(WIFEXITED(waitStatus)) << "ended by signal " << WTERMSIG(waitStatus);
    EXPECT_EQ(WEXITSTATUS(waitStatus), 1);
    EXPECT_EQ(text(folder.read("err")), "pgsave: cannot write the output\n");
    for (const char* name : {"A.SV1", "B.SV1", "C.SV1"}) {
        EXPECT_EQ(folder.read(name).at(save.recordOffset(1) + layout::strengthByte), 10) << name;
        EXPECT_EQ(folder.read(std::string(name) + ".bak"), save.bytes()) << name;
    }
}

// Control bytes in a name reach the terminal escaped, and a line break in a
// name splits no line.
TEST(pgsaveProgram, controlBytesInNamesArePrintedEscaped) {
    testing::saveBuilder save;
    ASSERT_NO_FATAL_FAILURE(makeHealableSave(save));
    const testing::scratchFolder folder("names");
    const std::string name = "GAME\x1b[2J\nX.SV1";
    folder.write(name, save.bytes());
    const std::string escaped = folder.at("GAME\\x1b[2J\\nX.SV1");

    const programRun edit = runProgram({"heal-10", folder.at(name), folder.at("NO\tSUCH.SV1")});
    // Relies on the run above, which made the backup that is restored here.
    const programRun restore = runProgram({"restore", folder.at(name)});

    EXPECT_EQ(edit.status, 1);
    // The line break shows as \n in the path but as a space in the backup's name inside the
    // summary.
    EXPECT_EQ(edit.out,
              escaped + ": Units restored to strength 10 (1 units). Original backup: GAME\\x1b[2J X.SV1.bak\n");
    EXPECT_EQ(edit.err.rfind("pgsave: " + folder.at("NO\\tSUCH.SV1") + ": cannot open saved game: open " +
                                 folder.at("NO\\tSUCH.SV1") + ": ",
                             0),
              0u)
        << edit.err;
    EXPECT_EQ(std::count(edit.err.begin(), edit.err.end(), '\n'), 1) << edit.err;
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(restore.out, escaped + ": Restored from GAME\\x1b[2J\\nX.SV1.bak.\n");
}

}  // namespace
}  // namespace vorlitane
