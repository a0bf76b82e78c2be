// pgsave set with equipment and transport, and pgsave equipment, over real
// files: what the player types, reads and gets written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_pgsave.h"
#include "edit/equipment_change.h"
#include "edit/field_assignments.h"
#include "savegame/game_folder.h"
#include "savegame/save_layout.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"
#include "support/upgrade_files.h"

namespace vorlitane {
namespace {

using namespace testing::upgrade;
using testing::saveBuilder;

// Makes slots 1 to 10 and 81 to 85 current, so both units of the base save count, and its 6 turns
// left stay within the limit of 12.
constexpr testing::scenarioBytes limits{.primarySlots = 10, .secondarySlots = 5, .turnLimit = 12};

// What one in-process run gave back. The status starts at -1, which none of the tests expects, so
// an outcome that was never filled in cannot pass for a real one.
struct runOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Gives each test its own scratch folder with a fresh GAME.SV1 and runs the command in-process
// against game data held in memory. Member order matters: data_ is built from gameFiles_, and
// save_ from folder_, so each must be declared after its source. The constructor body writes the
// save only once all members exist.
class pgsaveEquipmentTest : public ::testing::Test {
protected:
    pgsaveEquipmentTest() : gameFiles_(testing::makeUpgradeGameFiles(limits)), data_(gameFiles_) {
        folder_.write("GAME.SV1", original_.bytes());
    }

    // Slot 1 a Pz II, slot 3 a PaK 36 in an Opel; prestige 1000.
    static saveBuilder baseSave() {
        saveBuilder save;
        save.turnsLeft(6).prestige(1000);
        save.unitAt(1, {.typeID = panzerII, .strength = 7, .fuel = 35, .ammunition = 8});
        save.unitAt(3, {.typeID = pak36, .transportID = opel, .strength = 10, .fuel = 50, .ammunition = 7});
        return save;
    }

    // The streams are new on each call, so an outcome holds the output of that run alone; the
    // files in the folder carry over from one run to the next. With carriesData false, data_ is
    // still handed over, so the flag alone must make the command refuse to use it.
    runOutcome run(const std::vector<std::string>& args, bool carriesData = true) {
        std::ostringstream out;
        std::ostringstream err;
        const pgsaveSetup setup{systemFileSystem(),          data_,      false, "the test's files",
                                folder_.at("no-editor.exe"), carriesData};
        runOutcome outcome;
        outcome.status = runPgsave(args, out, err, setup);
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

    memoryFileSet gameFiles_;
    gameData data_;
    testing::scratchFolder folder_;
    const saveBuilder original_ = baseSave();
    const std::string save_ = folder_.at("GAME.SV1");
};

// Two assignments lead to seven listed changes: type, fuel and ammo in slot 1, type, transport and
// fuel in slot 3, and the prestige. The payment is 1000 - 724 = 276; slot 1's change costs 120, as
// the refusal cases show, which leaves 156 for slot 3.
TEST_F(pgsaveEquipmentTest, setNamesOldAndNewAndWritesWhatTheCoreWrites) {
    const std::string lines = save_ + ": slot 1: type 11 Pz II -> 12 Pz IV\n" + save_ +
                              ": slot 1 (Pz IV) fuel 35 -> 30\n" + save_ + ": slot 1 (Pz IV) ammo 8 -> 6\n" + save_ +
                              ": slot 3: type 31 PaK 36 -> 32 Marder\n" + save_ +
                              ": slot 3: transport 52 Opel 6700 -> none\n" + save_ +
                              ": slot 3 (Marder) fuel 50 -> 35\n" + save_ + ": prestige 1000 -> 724\n";
    const std::vector<std::string> args{"set", save_, "1.equipment=pz iv", "3.equipment=32", "--pay"};
    std::vector<std::string> dryRunArgs = args;
    dryRunArgs.push_back("--dry-run");

    // The dry run has to go first, while the save is still untouched. It must list the same lines
    // as the real run, yet leave neither a changed byte nor a backup.
    const runOutcome dryRun = run(dryRunArgs);

    EXPECT_EQ(dryRun.status, 0) << dryRun.err;
    EXPECT_EQ(dryRun.out, lines + save_ + ": Dry run: 7 changes listed, nothing written.\n");
    EXPECT_EQ(folder_.read("GAME.SV1"), original_.bytes());
    EXPECT_FALSE(folder_.exists("GAME.SV1.bak"));

    const runOutcome set = run(args);

    EXPECT_EQ(set.status, 0) << set.err;
    // rfind with position 0 can match only at the start, so this is a prefix test; the text after
    // the count is left open.
    EXPECT_EQ(set.out.rfind(lines + save_ + ": Fields set (3).", 0), 0u) << set.out;
    const std::vector<fieldAssignment> assignments{
        {"1.equipment=12", 1, assignedField::equipment, panzerIV},
        {"3.equipment=32", 3, assignedField::equipment, marder},
    };
    // The expected bytes come from calling assignFields directly on the original save, with type
    // numbers in place of the typed names. The command must therefore resolve "pz iv" to 12 and
    // add nothing of its own to the file.
    const auto expected = assignFields(original_.bytes(), assignments, data_, equipmentPayment::prestige);
    ASSERT_TRUE(expected.ok()) << expected.err().text();
    EXPECT_EQ(folder_.read("GAME.SV1"), expected->bytes);

    // diff knows bytes 21 to 24 as the editor's own, and restore needs no --force.
    const runOutcome diff = run({"diff", save_});
    EXPECT_EQ(diff.out, lines);
    const runOutcome json = run({"diff", "--json", save_});
    const auto object = nlohmann::json::parse(json.out);
    EXPECT_EQ(object["otherBytes"], 0);
    // The JSON changes come in the order of the text lines, so index 3 is slot 3's type. A missing
    // transport, printed as none in the text, is 0 here.
    EXPECT_EQ(object["changes"][3], nlohmann::json::parse(R"({"slot": 3, "field": "type", "old": 31, "new": 32})"));
    EXPECT_EQ(object["changes"][4], nlohmann::json::parse(R"({"slot": 3, "field": "transport", "old": 52, "new": 0})"));
    // Restore comes last because it undoes what the diffs above compare.
    const runOutcome restore = run({"restore", save_});
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(folder_.read("GAME.SV1"), original_.bytes());
}

TEST_F(pgsaveEquipmentTest, transportsAreGivenAndTakenByNameNumberOrNone) {
    // The three runs build on each other, each starting from the transport the one before it left:
    // 52 to 53, to none, and back to 52. Reordering them would change the old values expected in
    // the output. Fuel follows the transport, from 50 to 45 and then to 0 once the gun has none.
    const runOutcome given = run({"set", save_, "3.transport=sdkfz 251"});
    EXPECT_EQ(given.out.rfind(save_ + ": slot 3: transport 52 Opel 6700 -> 53 SdKfz 251\n" + save_ +
                                  ": slot 3 (PaK 36) fuel 50 -> 45\n",
                              0),
              0u)
        << given.out;
    const runOutcome taken = run({"set", save_, "3.transport=none"});
    EXPECT_EQ(taken.out.rfind(
                  save_ + ": slot 3: transport 53 SdKfz 251 -> none\n" + save_ + ": slot 3 (PaK 36) fuel 45 -> 0\n", 0),
              0u)
        << taken.out;
    const runOutcome back = run({"set", save_, "3.transport=52"});
    EXPECT_EQ(back.out.rfind(save_ + ": slot 3: transport none -> 52 Opel 6700\n", 0), 0u) << back.out;
}

TEST_F(pgsaveEquipmentTest, refusalsWriteNothing) {
    // Status 2 marks a command line that is wrong in itself, such as a missing slot or a misplaced
    // --pay. Status 1 marks a well-formed request that the save or the equipment data rules out.
    // Most cases keep the default prestige of 1000; the payment case sets 100, which is less than
    // the 120 it needs.
    struct refusalCase {
        std::vector<std::string> args;
        int status;
        std::string error;  // the start of the error line
        std::uint16_t prestige = 1000;
    };
    const std::vector<refusalCase> cases = {
        {{"set", save_, "1.equipment=Rifles"},
         1,
         "pgsave: " + save_ + ": 1.equipment=Rifles: slot 1: 11 Pz II (class 1, tank) cannot become 21 Rifles"},
        {{"set", save_, "1.equipment=Tiger"},
         1,
         "pgsave: " + save_ + ": 1.equipment=Tiger: no equipment named 'Tiger' (pgsave equipment lists them)"},
        {{"set", save_, "1.transport=Opel 6700"}, 1, "pgsave: " + save_ + ": 1.transport=Opel 6700: slot 1: 11 Pz II"},
        {{"set", "--pay", save_, "1.equipment=12"},
         1,
         "pgsave: " + save_ + ": the equipment changes cost 120 prestige; the save holds 100",
         100},
        {{"set", "--pay", save_, "1.strength=5"}, 2, "pgsave: --pay pays for equipment changes"},
        {{"heal-10", "--pay", save_}, 2, "pgsave: --pay applies to set only"},
        {{"set", save_, "1.equipment="}, 2, "pgsave: '1.equipment=': give the type's number or name"},
        {{"set", save_, "equipment=12"}, 2, "pgsave: 'equipment=12': equipment needs a slot"},
        {{"set", save_, "1.equipment=none"}, 1, "pgsave: " + save_ + ": 1.equipment=none: no equipment named 'none'"},
    };
    for (const refusalCase& test : cases) {
        SCOPED_TRACE(test.args.back());
        const auto bytes = baseSave().prestige(test.prestige).bytes();
        // Written anew for each case, so a case that wrongly changed the save could not affect the
        // next.
        folder_.write("GAME.SV1", bytes);
        const runOutcome outcome = run(test.args);
        EXPECT_EQ(outcome.status, test.status);
        EXPECT_EQ(outcome.err.rfind(test.error, 0), 0u) << outcome.err;
        // Both checks are needed: the save must be unchanged, and the refusal must come before a
        // backup is made.
        EXPECT_EQ(folder_.read("GAME.SV1"), bytes);
        EXPECT_FALSE(folder_.exists("GAME.SV1.bak"));
    }
}

TEST_F(pgsaveEquipmentTest, equipmentListsTheDatabaseByClass) {
    const runOutcome tanks = run({"equipment", "--class", "tank"});

    EXPECT_EQ(tanks.status, 0) << tanks.err;
    const std::string header =
        "  Id  Name                  Class               Movement      Fuel  Ammo  Price  Years\n";
    // The header and first row are matched as one prefix, which also proves that type 11 leads the
    // list and that nothing is printed above the header.
    EXPECT_EQ(tanks.out.rfind(
                  header + "  11  Pz II                 1 tank              tracked         40     8    120  ", 0),
              0u)
        << tanks.out;
    // The unnamed record is no equipment; the others of class 1 are.
    for (const std::string name : {"Pz IV", "Pz 38t", "Free Tank", "Odd Mover"}) {
        EXPECT_NE(tanks.out.find(name), std::string::npos) << name;
    }
    // Rifles is in the database but in class 0, so its absence shows that the filter works.
    EXPECT_EQ(tanks.out.find("Rifles"), std::string::npos);

    // Covers the other spelling of the option, a class number joined with an equals sign, where
    // the run above used a name as a separate argument.
    const runOutcome transports = run({"equipment", "--json", "--class=15"});
    std::istringstream lines(transports.out);
    std::vector<nlohmann::json> objects;
    // The output is one JSON object per line, not an array, so each line is parsed by itself; a
    // malformed line throws and fails the test.
    for (std::string line; std::getline(lines, line);) {
        objects.push_back(nlohmann::json::parse(line));
    }
    // Has to be an ASSERT, because the lines below index into the vector.
    ASSERT_GE(objects.size(), 2u);
    EXPECT_EQ(objects[0]["id"], opel);
    EXPECT_EQ(objects[0]["name"], "Opel 6700");
    EXPECT_EQ(objects[0]["className"], "land transport");
    EXPECT_EQ(objects[0]["movementName"], "wheeled");
    EXPECT_EQ(objects[0]["price"], 48);

    const runOutcome unknown = run({"equipment", "--class", "submarines"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err.rfind("pgsave: unknown class 'submarines'", 0), 0u) << unknown.err;
    // Options and arguments are tied to their command: equipment takes no save, and info takes no
    // class.
    EXPECT_EQ(run({"equipment", save_}).status, 2);
    EXPECT_EQ(run({"info", "--class", "1", save_}).status, 2);
}

TEST_F(pgsaveEquipmentTest, aPgsaveWithoutGameDataListsTheGameFolderGiven) {
    // Without a folder to read from, the command must stop with a usage error, although the
    // fixture's data is in the setup.
    const runOutcome none = run({"equipment"}, false);
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err.rfind("pgsave: this pgsave carries no game data; give --game-data FOLDER", 0), 0u) << none.err;

    std::filesystem::create_directories(testing::nativePath(folder_.at("PANZER/DAT/scenarios")));
    // Copies the fixture's in-memory files to disk, so the listing read from the folder can be
    // checked against known equipment.
    for (const std::string& path : gameFilePaths()) {
        const auto bytes = gameFiles_.read(path);
        ASSERT_TRUE(bytes.ok());
        folder_.write("PANZER/DAT/" + path, {bytes->begin(), bytes->end()});
    }
    const runOutcome listed = run({"equipment", "--game-data", folder_.at("PANZER"), "--class", "infantry"}, false);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("  21  Rifles                0 infantry          leg              0     5     96"),
              std::string::npos)
        << listed.out;
}

}  // namespace
}  // namespace vorlitane
