/*
 * Runs the pgsave command in-process through runPgsave and checks its exit status, its two output
 * streams and the files it leaves in a scratch folder. The fixture holds the game data and builds
 * a base save whose units are chosen so that each edit changes its own small, hand-worked set of
 * bytes. A test writes saves into the folder, starts the command, then compares whole files and
 * the folder's list of names with what it expects. Status 0 stands for success, 1 for a save or an
 * output stream that failed, and 2 for a wrong command line. The tests on symbolic links and on
 * the folder lock are not built on Windows.
 */
#include "cli/run_pgsave.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "savegame/save_layout.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"

namespace vorlitane {
namespace {

using testing::saveBuilder;
using byteChanges = std::vector<std::pair<std::size_t, std::uint8_t>>;

// Slots 1-10 and 81-85 are current; turn limit 12.
constexpr testing::scenarioBytes limits{.primarySlots = 10, .secondarySlots = 5, .turnLimit = 12};

// Equipment types of the test save. makeEquipmentFile gives type t full fuel
// (t * 7) % 90 (0 when t divides by 5) and full ammunition t % 17 + 1.
constexpr std::uint16_t tank = 3;      // fuel 21, ammunition 4
constexpr std::uint16_t flak = 4;      // fuel 28, ammunition 5; its name fills all 20 bytes
constexpr std::uint16_t infantry = 6;  // fuel 42, ammunition 7
// 5 divides by 5, so full fuel is 0; full ammunition is 5 % 17 + 1 = 6.
constexpr std::uint16_t artillery = 5;
constexpr std::uint16_t fighter = 7;  // its name holds a control byte
constexpr std::uint16_t truck = 31;

// What one run leaves behind: the exit status and the full text of each stream.
struct runOutcome {
    // Starts at -1, a value no test expects, so a status that was never assigned cannot pass for a
    // result.
    int status = -1;
    std::string out;
    std::string err;
};

// googletest builds a new fixture object for each TEST_F, so the game data and the folder object
// are not carried over from one test to the next.
class pgsaveTest : public ::testing::Test {
protected:
    pgsaveTest() : gameFiles_(gameFiles()), data_(gameFiles_) {}

    // Static because the constructor calls it to initialise gameFiles_, before any member exists.
    static memoryFileSet gameFiles() {
        auto files = testing::makeGameFiles(limits);
        auto equipment = testing::makeEquipmentFile();
        // Writes a name at the start of a type's record. The records follow a 2-byte header and
        // are indexed by type from 0, so type 3 begins at 2 + 3 * equipmentRecordSize.
        const auto name = [&](std::uint16_t type, const char* text) {
            // Only the name's own bytes and a NUL, so the rest of the field
            // keeps the builder's non-zero filling.
            const std::size_t record = 2 + std::size_t{type} * equipmentRecordSize;
            const std::size_t length = std::strlen(text);
            std::memcpy(&equipment[record], text, length);
            // A name that fills the field, such as the 20 bytes of the flak, gets no NUL; writing
            // one would spill into the byte after the name. The code that reads names must
            // therefore stop at the field's end as well as at a NUL.
            if (length < equipmentNameSize) {
                equipment[record + length] = 0;
            }
        };
        name(tank, "Pz IIIJ");
        name(flak, "88mm FlaK 36 (towed)");
        name(infantry, "Inf 39");
        name(artillery, "Wespe");
        // The literal is in two pieces because a hex escape takes every hex digit that follows: in
        // one piece, \x01E would be read as a single escape and the E would be lost.
        name(fighter,
             "Bf 109\x01"
             "E");
        name(truck, "Opel 6700");
        // The lambda above refers to equipment, so every name must be written before the buffer is
        // moved away here.
        files.put("PANZEQUP.EQP", std::move(equipment));
        return files;
    }

    // Scenario 1 at turn 4 of 12, prestige 1234, three active and two
    // destroyed listed units, and a destroyed record in unused slot 11.
    static saveBuilder baseSave() {
        saveBuilder save;
        // The counter includes the current turn: with a limit of 12 and 9 left, the save is at
        // turn 12 - 9 + 1 = 4.
        save.turnsLeft(9).prestige(1234);
        // Experience is split over two bytes: 1 * 100 + 50 = 150. Fuel 21 and ammunition 4 are
        // already full for a tank, so refuel must skip this unit.
        save.unitAt(1, {.typeID = tank,
                        .transportID = truck,
                        .strength = 7,
                        .fuel = 21,
                        .ammunition = 4,
                        .experienceLow = 50,
                        .experienceHundreds = 1});
        // Already at strength 10 with no experience, so both heal actions must skip it; with no
        // fuel or ammunition set, refuel must fill it.
        save.unitAt(2, {.typeID = flak, .strength = 10});
        // With 100 experience, strength 11 is what heal-xp aims for, so that action skips the
        // unit, while heal-10 lowers it to 10.
        save.unitAt(3, {.typeID = infantry, .strength = 11, .fuel = 1, .ammunition = 1, .experienceHundreds = 1});
        save.unitAt(81, {.typeID = artillery, .strength = 0});
        // 5 * 100 + 20 = 520 experience. Revive is expected to leave it alone, as its list of
        // changes holds no experience byte.
        save.unitAt(82, {.typeID = fighter, .strength = 0, .experienceLow = 20, .experienceHundreds = 5});
        // Slot 11 lies just past the 10 primary slots. It is a trap: an action that walked all
        // records instead of the current ones would revive it, or info would list it.
        save.unitAt(11, {.typeID = tank, .strength = 0});
        return save;
    }

    // Takes the arguments without a program name and captures both streams. The files are real
    // ones, reached through systemFileSystem(), while the equipment and scenario data come from
    // data_.
    runOutcome run(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        runOutcome outcome;
        const pgsaveSetup setup{systemFileSystem(), data_, standIn_, "the test's files", folder_.at("no-editor.exe")};
        outcome.status = runPgsave(args, out, err, setup);
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

    // gameFiles_ must stay declared before data_: members are initialised in declaration order,
    // and data_ is built from gameFiles_.
    memoryFileSet gameFiles_;
    gameData data_;
    bool standIn_ = false;
    // A non-ASCII folder: paths go to the system exactly as given, in UTF-8.
    testing::scratchFolder folder_{"Spielst\u00e4nde"};
};

// Turns a slot and a byte position within its record into an offset in the whole save, the form
// that withChanges takes.
std::size_t recordByte(const saveBuilder& save, std::int64_t slot, std::size_t byte) {
    return save.recordOffset(slot) + byte;
}

// Works on its own copy, so the caller's bytes stay as the reference for the backup check. at()
// throws on an offset past the end, so a wrong offset fails the test instead of writing outside
// the buffer. If an offset is listed twice, the later value wins.
std::vector<std::uint8_t> withChanges(std::vector<std::uint8_t> bytes, const byteChanges& changes) {
    for (const auto& [offset, value] : changes) {
        bytes.at(offset) = value;
    }
    return bytes;
}

// Each case lists every byte its action may change. The whole file is compared, so a byte changed
// without being listed fails the case just as a missing change does.
TEST_F(pgsaveTest, everyActionEditsTheSaveAndPrintsTheWindowsReport) {
    const saveBuilder save = baseSave();
    const std::size_t length = save.bytes().size();
    const auto strength = [&](std::int64_t slot, std::uint8_t value) {
        return std::pair{recordByte(save, slot, layout::strengthByte), value};
    };
    const auto experience500 = [&](std::int64_t slot) {
        return byteChanges{{recordByte(save, slot, layout::experienceLowByte), 0},
                           {recordByte(save, slot, layout::experienceHundredsByte), 5}};
    };
    // A revived unit gets strength 10 and fixed values in record bytes 41, 42 and 44. Byte 43 is
    // not listed and must keep its value.
    const auto revived = [&](std::int64_t slot) {
        return byteChanges{strength(slot, 10),
                           {recordByte(save, slot, 41), 0},
                           {recordByte(save, slot, 42), 1},
                           {recordByte(save, slot, 44), 1}};
    };
    // Takes the first list by value, since it appends to it; nested calls join three lists.
    const auto concat = [](byteChanges a, const byteChanges& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    struct editCase {
        std::string action;
        std::string report;
        byteChanges changes;
    };
    // The prestige written is 50000 = 0xC350, stored low byte first as 0x50, 0xC3. heal-xp gives
    // 10 plus one point per full hundred of experience: slot 1 with 150 goes from 7 to 11, and
    // slots 2 and 3 already match, hence 1 unit. heal-10 changes slot 1 from 7 and slot 3 from 11,
    // hence 2. reset-turn stores 12 turns left, since 12 - 12 + 1 = 1.
    const std::vector<editCase> cases = {
        {"set-prestige",
         "Prestige updated. Original backup: GAME.SV1.bak",
         {{layout::prestigeOffset(length), 0x50}, {layout::prestigeOffset(length) + 1, 0xC3}}},
        {"heal-xp",
         "Units restored to experience-based strength (1 units). Original backup: GAME.SV1.bak",
         {strength(1, 11)}},
        {"heal-10",
         "Units restored to strength 10 (2 units). Original backup: GAME.SV1.bak",
         {strength(1, 10), strength(3, 10)}},
        {"give-xp", "Unit experience set to 500 (3 units). Original backup: GAME.SV1.bak",
         concat(concat(experience500(1), experience500(2)), experience500(3))},
        {"refuel",
         "Units refuelled and rearmed (2 units). Original backup: GAME.SV1.bak",
         {{recordByte(save, 2, layout::fuelByte), 28},
          {recordByte(save, 2, layout::ammunitionByte), 5},
          {recordByte(save, 3, layout::fuelByte), 42},
          {recordByte(save, 3, layout::ammunitionByte), 7}}},
        {"revive", "Current-scenario destroyed units revived (2 units). Original backup: GAME.SV1.bak",
         concat(revived(81), revived(82))},
        {"reset-turn",
         "Current turn reset to 1. Original backup: GAME.SV1.bak",
         {{layout::turnsLeftOffset(length), 12}}},
    };
    for (const editCase& test : cases) {
        SCOPED_TRACE(test.action);
        // Each case starts again from the untouched save, so no action sees the result of the one
        // before.
        folder_.write("GAME.SV1", save.bytes());
        const std::string path = folder_.at("GAME.SV1");

        const runOutcome outcome = run({test.action, path});

        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, path + ": " + test.report + "\n");
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(folder_.read("GAME.SV1"), withChanges(save.bytes(), test.changes));
        EXPECT_EQ(folder_.read("GAME.SV1.bak"), save.bytes());
        // The exact list also shows that no temporary or lock file stays behind.
        EXPECT_EQ(folder_.names(), (std::vector<std::string>{"GAME.SV1", "GAME.SV1.bak"}));
        // The backup would hold the same bytes in each case, so one left over would let the next
        // case pass the backup check without having made its own.
        std::filesystem::remove(testing::nativePath(folder_.at("GAME.SV1.bak")));
    }
}

TEST_F(pgsaveTest, aSaveThatIsAlreadySetIsLeftAloneWithoutABackup) {
    saveBuilder save = baseSave();
    // 50000 is the very value set-prestige writes, so the edited bytes would equal the old ones.
    // That counts as success with status 0, but no file is written.
    save.prestige(50000);
    folder_.write("GAME.SV1", save.bytes());

    const runOutcome outcome = run({"set-prestige", folder_.at("GAME.SV1")});

    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, folder_.at("GAME.SV1") + ": No changes needed.\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(folder_.read("GAME.SV1"), save.bytes());
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"GAME.SV1"});
}

// Every failure is reported on standard error with the core's own text and
// leaves the files as they were.
TEST_F(pgsaveTest, aSaveThatCannotBeEditedIsReportedAndLeftAlone) {
    const std::vector<std::uint8_t> valid = baseSave().bytes();
    // One byte below the minimum, to test the limit at its edge.
    const std::vector<std::uint8_t> tooShort(layout::minimumSaveSize - 1, 1);
    struct failureCase {
        std::string name;      // of the file given on the command line
        std::string expected;  // the error text, or its beginning when the system words the rest
        bool wholeText;
    };
    // The two PBM names differ in case and in their last digit, yet are refused alike. Their files
    // hold a valid save, so the refusal must come from the name and not from the content.
    const std::vector<failureCase> cases = {
        {"SHORT.SV1", "save file is too short", true},
        {"pbm.sv1", "play-by-email files are not supported", true},
        {"PBM.SV0", "play-by-email files are not supported", true},
        {"MISSING.SV1", "cannot open saved game: ", false},
        // No globbing of its own: the pattern is a file name like any other.
        {"GAME.SV?", "cannot open saved game: ", false},
        {"*", "cannot open saved game: ", false},
    };
    // No case names this file, but both patterns below would match it. If the command expanded
    // them, heal-10 would edit it and the comparison at the end would fail.
    folder_.write("GAME.SV1", valid);
    folder_.write("SHORT.SV1", tooShort);
    folder_.write("pbm.sv1", valid);
    folder_.write("PBM.SV0", valid);
    const auto namesBefore = folder_.names();

    for (const failureCase& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = folder_.at(test.name);

        const runOutcome outcome = run({"heal-10", path});

        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        const std::string prefix = "pgsave: " + path + ": " + test.expected;
        if (test.wholeText) {
            EXPECT_EQ(outcome.err, prefix + "\n");
        } else {
            // rfind with position 0 can only match at the start, so this asks whether the text
            // begins with the prefix.
            EXPECT_EQ(outcome.err.rfind(prefix, 0), 0u) << outcome.err;
            // The first newline must also be the last character. Empty text would pass here, as
            // size() - 1 wraps round to npos, but the prefix check above has already failed it.
            EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
        }
    }
    EXPECT_EQ(folder_.names(), namesBefore);
    EXPECT_EQ(folder_.read("GAME.SV1"), valid);
    EXPECT_EQ(folder_.read("pbm.sv1"), valid);
    EXPECT_EQ(folder_.read("SHORT.SV1"), tooShort);
}

TEST_F(pgsaveTest, oneBadSaveAmongSeveralFailsTheRunButNotTheOthers) {
    const saveBuilder save = baseSave();
    folder_.write("GAME.SV1", save.bytes());
    // These 100 zero bytes get the size-mismatch error, not the too-short one. The bad save stands
    // between two good ones to show that the run goes on after a failure.
    folder_.write("GAME.SV2", std::vector<std::uint8_t>(100, 0));
    folder_.write("GAME.SV3", save.bytes());
    const std::string first = folder_.at("GAME.SV1");
    const std::string bad = folder_.at("GAME.SV2");
    const std::string last = folder_.at("GAME.SV3");

    // Successes go to one stream and the failure to the other, so the order between the two is not
    // visible here; within the output the saves keep the order of the arguments.
    const runOutcome outcome = run({"heal-10", first, bad, last});

    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, first + ": Units restored to strength 10 (2 units). Original backup: GAME.SV1.bak\n" + last +
                               ": Units restored to strength 10 (2 units). Original backup: GAME.SV3.bak\n");
    EXPECT_EQ(outcome.err, "pgsave: " + bad + ": file size does not match the original Panzer General save format\n");
    const auto healed = withChanges(save.bytes(), {{recordByte(save, 1, layout::strengthByte), 10},
                                                   {recordByte(save, 3, layout::strengthByte), 10}});
    EXPECT_EQ(folder_.read("GAME.SV1"), healed);
    EXPECT_EQ(folder_.read("GAME.SV3"), healed);
    EXPECT_EQ(folder_.names(),
              (std::vector<std::string>{"GAME.SV1", "GAME.SV1.bak", "GAME.SV2", "GAME.SV3", "GAME.SV3.bak"}));
}

TEST_F(pgsaveTest, aFileNameAfterDoubleDashMayBeginWithADash) {
    const saveBuilder save = baseSave();
    folder_.write("-GAME.SV1", save.bytes());
    // Relative to the current folder, as a user would type it.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(testing::nativePath(folder_.path()));

    const runOutcome outcome = run({"reset-turn", "--", "-GAME.SV1"});

    // The current folder belongs to the whole process, so it is put back before any check;
    // otherwise later tests would start inside this scratch folder.
    std::filesystem::current_path(previous);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "-GAME.SV1: Current turn reset to 1. Original backup: -GAME.SV1.bak\n");
    EXPECT_EQ(folder_.read("-GAME.SV1"),
              withChanges(save.bytes(), {{layout::turnsLeftOffset(save.bytes().size()), 12}}));
}

TEST_F(pgsaveTest, aWrongCommandLineGivesAOneLineHintAndTouchesNothing) {
    const saveBuilder save = baseSave();
    folder_.write("GAME.SV1", save.bytes());
    const std::string path = folder_.at("GAME.SV1");
    struct usageCase {
        std::vector<std::string> args;
        std::string message;
    };
    // Action names are case-sensitive, and the first plain argument is taken as the action even if
    // it is a path. Options are recognised after the file names too, as -x shows, which is why a
    // name with a leading dash needs the double dash. After it, --help is an ordinary word and so
    // an unknown action.
    const std::vector<usageCase> cases = {
        {{}, "no action given"},
        {{"foo", path}, "unknown action 'foo'"},
        {{"HEAL-10", path}, "unknown action 'HEAL-10'"},
        {{path}, "unknown action '" + path + "'"},
        {{"heal-10"}, "heal-10 needs at least one saved game"},
        {{"info"}, "info takes exactly one saved game"},
        {{"info", path, path}, "info takes exactly one saved game"},
        {{"--all", "heal-10", path}, "unknown option '--all'"},
        {{"--force", "heal-10", path}, "--force applies to restore only, not to heal-10"},
        {{"heal-10", path, "-x"}, "unknown option '-x'"},
        {{"--", "--help"}, "unknown action '--help'"},
    };
    for (const usageCase& test : cases) {
        SCOPED_TRACE(test.message);
        const runOutcome outcome = run(test.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "pgsave: " + test.message + "; try 'pgsave --help'\n");
    }
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"GAME.SV1"});
    EXPECT_EQ(folder_.read("GAME.SV1"), save.bytes());
}

// An argument quoted back comes out escaped as a save's name does: no escape
// sequence reaches the terminal, no newline forges a second line.
TEST_F(pgsaveTest, everyArgumentQuotedInAnErrorIsEscaped) {
    folder_.write("GAME.SV1", baseSave().bytes());
    const std::string path = folder_.at("GAME.SV1");
    struct echoCase {
        std::vector<std::string> args;
        std::string message;
    };
    // The doubled backslashes stand for one printed backslash, so the ESC byte comes out as the
    // four characters \x1b; newline and carriage return have the short forms \n and \r. In the
    // last case only the faulty part after the comma is quoted. Its input is written \a2 because
    // \x072 would be read as one hex escape.
    const std::vector<echoCase> cases = {
        {{"--x\x1b[2J", "heal-10", path}, "unknown option '--x\\x1b[2J'"},
        {{"heal\a", path}, "unknown action 'heal\\x07'"},
        {{"heal-10\npgsave: all is well", path}, "unknown action 'heal-10\\npgsave: all is well'"},
        {{"set", path, "prestige=1", "GAME\rSV2"}, "set takes one saved game; 'GAME\\rSV2' is no assignment"},
        {{"set", path, "1.strength=\x1b[31m"}, "'1.strength=\\x1b[31m': the value must be a whole number"},
        {{"heal-10", "--units", "1,\a2", path}, "--units: '\\x072' is no slot or range of slots, as in 1,3,81-84"},
    };
    for (const echoCase& test : cases) {
        SCOPED_TRACE(test.message);
        const runOutcome outcome = run(test.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, "pgsave: " + test.message + "; try 'pgsave --help'\n");
    }
    EXPECT_EQ(folder_.read("GAME.SV1"), baseSave().bytes());
}

TEST_F(pgsaveTest, helpNamesEveryActionAndWinsOverTheRestOfTheLine) {
    folder_.write("GAME.SV1", baseSave().bytes());
    // The third line is a complete heal-10 command, so the save would change if help did not come
    // first.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"heal-10", folder_.at("GAME.SV1"), "--help"}}) {
        const runOutcome outcome = run(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out.rfind("Usage: pgsave", 0), 0u);
        for (const char* action :
             {"info", "set-prestige", "heal-xp", "heal-10", "give-xp", "refuel", "revive", "reset-turn"}) {
            // The name must open a line after two blanks and be followed by a blank, so a mention
            // in running text does not count.
            EXPECT_NE(outcome.out.find(std::string("\n  ") + action + " "), std::string::npos) << action;
        }
    }
    EXPECT_EQ(folder_.read("GAME.SV1"), baseSave().bytes());
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"GAME.SV1"});
}

TEST_F(pgsaveTest, versionIsTheProjectVersion) {
    const runOutcome outcome = run({"--version"});
    EXPECT_EQ(outcome.status, 0);
    // The macro must expand to a string literal, since it is joined to its neighbours at compile
    // time. The second line ends with the text passed in the setup.
    EXPECT_EQ(outcome.out, "pgsave " VORLITANE_TEST_VERSION "\nGame data built in: the test's files\n");
    EXPECT_EQ(outcome.err, "");
}

TEST_F(pgsaveTest, infoShowsTheSummaryAndTheCurrentUnits) {
    const saveBuilder save = baseSave();
    folder_.write("GAME.SV1", save.bytes());

    const runOutcome outcome = run({"info", folder_.at("GAME.SV1")});

    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    // Turn 4 comes from 12 - 9 + 1, and the experience column joins both bytes, as in 100 + 50 =
    // 150. Slot 11 is neither listed nor counted among the destroyed. The 20-byte flak name ends
    // where its field does, and the control byte in the fighter's name prints as a question mark.
    EXPECT_EQ(outcome.out,
              "Scenario 1, turn 4/12, 3 active, 2 destroyed.\n"
              "\n"
              "Slot  Type  Equipment             Str    Exp  Fuel  Ammo  State      Transport\n"
              "   1     3  Pz IIIJ                 7    150    21     4  active     31 Opel 6700\n"
              "   2     4  88mm FlaK 36 (towed)   10      0     0     0  active     -\n"
              "   3     6  Inf 39                 11    100     1     1  active     -\n"
              "  81     5  Wespe                   0      0     0     0  destroyed  -\n"
              "  82     7  Bf 109?E                0    520     0     0  destroyed  -\n");
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"GAME.SV1"});
}

TEST_F(pgsaveTest, infoReportsWhatTheWindowReportsForABadSave) {
    // 13 turns left is one more than the limit of 12, the first value that is out of range.
    folder_.write("GAME.SV1", saveBuilder().turnsLeft(13).unitAt(1).bytes());
    const std::string invalid = folder_.at("GAME.SV1");
    const std::string missing = folder_.at("GAME.SV2");

    const runOutcome bad = run({"info", invalid});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "pgsave: " + invalid + ": invalid turn counter: 13 remaining (scenario limit 12)\n");

    // The file system's own text, unwrapped, as the window's Browse shows it.
    const runOutcome absent = run({"info", missing});
    EXPECT_EQ(absent.status, 1);
    EXPECT_EQ(absent.out, "");
    EXPECT_EQ(absent.err.rfind("pgsave: " + missing + ": ", 0), 0u) << absent.err;
    // The edits put these words before the system's text for a missing file; info must not.
    EXPECT_EQ(absent.err.find("cannot open saved game"), std::string::npos) << absent.err;
}

// An empty name, whatever the command, is refused in one set of words.
TEST_F(pgsaveTest, anEmptyNameIsRefusedAlikeByInfoAndTheEdits) {
    for (const char* command : {"info", "heal-10", "restore"}) {
        // A name of blanks counts as empty too, but is quoted back unchanged. The status is 1 and
        // not 2, so this is a failed save and not a wrong command line.
        for (const std::string name : {"", "  "}) {
            const runOutcome outcome = run({command, name});
            EXPECT_EQ(outcome.status, 1) << command;
            EXPECT_EQ(outcome.out, "") << command;
            EXPECT_EQ(outcome.err, "pgsave: " + name + ": please select a saved game first\n") << command;
        }
    }
}

// A glob such as GAME.SV* takes the backups in; editing one would lose the
// original it keeps.
TEST_F(pgsaveTest, backupsAreRefusedAndTheOtherSavesEdited) {
    const saveBuilder save = baseSave();
    // Prestige 7 sets this backup apart from the save. Editing GAME.SV1 must keep an existing
    // backup, and the check on its content would notice if it were replaced.
    const std::vector<std::uint8_t> olderBackup = baseSave().prestige(7).bytes();
    folder_.write("GAME.SV1", save.bytes());
    folder_.write("GAME.SV1.bak", olderBackup);
    folder_.write("GAME.SV2.Bak", save.bytes());
    // The spelling .Bak shows that the ending is recognised in any case of letters tried here, not
    // just in lower case.
    const std::vector<std::string> backups = {folder_.at("GAME.SV1.bak"), folder_.at("GAME.SV2.Bak")};

    // The save stands between the two backups, so a refusal must neither stop the run nor spread
    // to its neighbour.
    const runOutcome outcome = run({"heal-10", backups[0], folder_.at("GAME.SV1"), backups[1]});

    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out,
              folder_.at("GAME.SV1") + ": Units restored to strength 10 (2 units). Original backup: GAME.SV1.bak\n");
    std::string refusals;
    for (const std::string& backup : backups) {
        refusals += "pgsave: " + backup + ": a backup (.bak) is never edited; edit the save beside it\n";
    }
    EXPECT_EQ(outcome.err, refusals);
    EXPECT_EQ(folder_.read("GAME.SV1.bak"), olderBackup);
    EXPECT_EQ(folder_.read("GAME.SV2.Bak"), save.bytes());
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"GAME.SV1", "GAME.SV1.bak", "GAME.SV2.Bak"}));
}

// A stream whose every write fails, as standard output does on a full disk.
class failingBuffer final : public std::streambuf {
protected:
    // Both ways into the buffer fail: overflow for single characters and xsputn for blocks. The
    // stream then goes into a failed state without throwing, so the command can only notice by
    // checking that state.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(pgsaveTest, outputThatCannotBeWrittenFailsTheRun) {
    folder_.write("GAME.SV1", baseSave().bytes());
    struct lostCase {
        std::vector<std::string> args;
        bool outputLost;  // else the error stream
    };
    const std::vector<lostCase> cases = {
        {{"info", folder_.at("GAME.SV1")}, true},
        {{"--version"}, true},
        {{"--help"}, true},
        {{"info", folder_.at("MISSING.SV1")}, false},
    };
    for (const lostCase& test : cases) {
        SCOPED_TRACE(test.args.front());
        // The buffer is declared before the stream because the stream keeps a pointer to it and
        // must be destroyed first.
        failingBuffer failing;
        std::ostream lost(&failing);
        std::ostringstream kept;
        // Calls runPgsave directly, since run() captures both streams and cannot make one fail.
        const pgsaveSetup setup{systemFileSystem(), data_, false, "the test's files", folder_.at("no-editor.exe")};
        const int status =
            test.outputLost ? runPgsave(test.args, lost, kept, setup) : runPgsave(test.args, kept, lost, setup);
        EXPECT_EQ(status, 1);
        // Lost output is reported on the error stream. When the error stream is the lost one,
        // nothing is left to report on, and the status of 1 is the only sign.
        EXPECT_EQ(kept.str(), test.outputLost ? "pgsave: cannot write the output\n" : "");
    }
}

#ifndef _WIN32
// The link stays; the file it names is edited and backed up beside itself,
// and the line names that file.
TEST_F(pgsaveTest, aLinkedSaveIsEditedWhereItLiesAndNamed) {
    const saveBuilder save = baseSave();
    std::filesystem::create_directory(testing::nativePath(folder_.at("real")));
    std::filesystem::create_directory(testing::nativePath(folder_.at("game")));
    folder_.write("real/GAME.SV1", save.bytes());
    const std::string link = folder_.at("game/MY.SV1");
    // A relative target is resolved from the folder of the link, here game, and not from the
    // current folder.
    std::filesystem::create_symlink("../real/GAME.SV1", testing::nativePath(link));
    // The printed path has its links resolved, so the expected one goes through canonical() too; a
    // link higher up in the scratch folder's own path would otherwise make them differ.
    const std::string real =
        testing::utf8Of(std::filesystem::canonical(testing::nativePath(folder_.at("real/GAME.SV1"))));

    const runOutcome outcome = run({"reset-turn", link});

    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, link + " -> " + real + ": Current turn reset to 1. Original backup: GAME.SV1.bak\n");
    EXPECT_TRUE(std::filesystem::is_symlink(testing::nativePath(link)));
    EXPECT_EQ(folder_.read("real/GAME.SV1"),
              withChanges(save.bytes(), {{layout::turnsLeftOffset(save.bytes().size()), 12}}));
    EXPECT_EQ(folder_.read("real/GAME.SV1.bak"), save.bytes());
    // The backup belongs beside the real file; one beside the link would not be found by a restore
    // that follows it.
    EXPECT_FALSE(folder_.exists("game/MY.SV1.bak"));
}

// A link to a backup is judged by the file it opens: the backup is never
// edited, and no backup of it is made.
TEST_F(pgsaveTest, aLinkToABackupIsRefusedLikeTheBackup) {
    const std::vector<std::uint8_t> original = baseSave().bytes();
    folder_.write("GAME.SV1", baseSave().prestige(50000).bytes());
    folder_.write("GAME.SV1.bak", original);
    // The link's own name has no .bak in it, so a check on the name as typed would let it through.
    const std::string link = folder_.at("LINK.SV1");
    std::filesystem::create_symlink("GAME.SV1.bak", testing::nativePath(link));

    for (const char* command : {"heal-10", "restore"}) {
        const runOutcome outcome = run({command, link});
        EXPECT_EQ(outcome.status, 1) << command;
        EXPECT_EQ(outcome.out, "") << command;
        EXPECT_EQ(outcome.err, "pgsave: " + link + ": a backup (.bak) is never edited; edit the save beside it\n")
            << command;
    }
    EXPECT_EQ(folder_.read("GAME.SV1.bak"), original);
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"GAME.SV1", "GAME.SV1.bak", "LINK.SV1"}));
}

// Restoring through a link puts the backup beside the file it leads to back,
// and the line names that file.
TEST_F(pgsaveTest, aLinkedSaveIsRestoredWhereItLiesAndNamed) {
    const std::vector<std::uint8_t> original = baseSave().bytes();
    // Differs from the backup in its prestige, 50000 against 1234, so a restore that did nothing
    // would be noticed.
    const std::vector<std::uint8_t> edited = baseSave().prestige(50000).bytes();
    std::filesystem::create_directory(testing::nativePath(folder_.at("real")));
    std::filesystem::create_directory(testing::nativePath(folder_.at("game")));
    folder_.write("real/GAME.SV1", edited);
    folder_.write("real/GAME.SV1.bak", original);
    const std::string link = folder_.at("game/MY.SV1");
    std::filesystem::create_symlink("../real/GAME.SV1", testing::nativePath(link));
    const std::string real =
        testing::utf8Of(std::filesystem::canonical(testing::nativePath(folder_.at("real/GAME.SV1"))));

    const runOutcome outcome = run({"restore", link});

    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, link + " -> " + real + ": Restored from GAME.SV1.bak.\n");
    EXPECT_TRUE(std::filesystem::is_symlink(testing::nativePath(link)));
    EXPECT_EQ(folder_.read("real/GAME.SV1"), original);
    // Restoring copies the backup and does not use it up, so it can be restored again.
    EXPECT_EQ(folder_.read("real/GAME.SV1.bak"), original);
}

// Another edit holding the folder past the wait: restore stops with the
// lock's words and writes nothing.
TEST_F(pgsaveTest, aRestoreWaitsForAHeldLockAndThenGivesUp) {
    const std::vector<std::uint8_t> original = baseSave().bytes();
    const std::vector<std::uint8_t> edited = baseSave().prestige(50000).bytes();
    folder_.write("GAME.SV1", edited);
    folder_.write("GAME.SV1.bak", original);
    // Held over the whole run, so the lock cannot come free while restore waits for it. The 0 ms
    // means that the test itself does not wait to get it.
    auto held = systemFileSystem().lockFolder(folder_.path(), std::chrono::milliseconds(0));
    // Must stop the test here: without the lock the restore would go through, and held is
    // dereferenced below.
    ASSERT_TRUE(held.ok()) << held.err().text();

    const runOutcome outcome = run({"restore", folder_.at("GAME.SV1")});

    ASSERT_TRUE(systemFileSystem().close(*held).ok());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "pgsave: " + folder_.at("GAME.SV1") +
                               ": another edit of a save in this folder is under way; nothing was written\n");
    EXPECT_EQ(folder_.read("GAME.SV1"), edited);
}
#endif

}  // namespace
}  // namespace vorlitane
