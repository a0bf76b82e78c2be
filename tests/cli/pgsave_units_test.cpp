// pgsave unit by unit: --units, set, --dry-run and diff, over real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/run_pgsave.h"
#include "savegame/save_layout.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"

namespace vorlitane {
namespace {

using testing::saveBuilder;
using byteChanges = std::vector<std::pair<std::size_t, std::uint8_t>>;

// Slots 1-10 and 81-85 are current; turn limit 12.
constexpr testing::scenarioBytes limits{.primarySlots = 10, .secondarySlots = 5, .turnLimit = 12};

// makeEquipmentFile gives type t full fuel (t * 7) % 90, 0 when t divides by
// 5, and full ammunition t % 17 + 1. The truck's name holds an escape
// sequence.
constexpr std::uint16_t tank = 3;       // fuel 21, ammunition 4
// baseSave gives slot 81 exactly these figures, so the flak starts with full fuel and ammunition.
constexpr std::uint16_t flak = 4;       // fuel 28, ammunition 5
// By the formula 5 * 7 would be 35, but 5 divides by 5, so its fuel is 0. Any full fuel for the
// artillery in slot 2 must therefore come from its transport.
constexpr std::uint16_t artillery = 5;  // no fuel of its own, ammunition 6
// Transport of the artillery in slot 2 and also the destroyed unit in slot 3. Towed, it lends its
// fuel of 42 but not its ammunition: slot 2 is full at 42 fuel and the artillery's own 6
// ammunition.
constexpr std::uint16_t truck = 6;      // fuel 42, ammunition 7

// What one call of runPgsave gave back. The call is made inside the test process, so the streams
// are string streams and the status is its return value.
struct runOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Calls runPgsave directly, with game data from memory and saves in a real scratch folder.
// GoogleTest builds a new fixture for each test, so every test starts with the same GAME.SV1 and
// no backup; cases looped over within one test share the folder and need reset() between them.
class pgsaveUnitsTest : public ::testing::Test {
protected:
    // The body runs after all members are initialised, so folder_ and original_ can be used here
    // although they are declared further down.
    pgsaveUnitsTest() : gameFiles_(gameFiles()), data_(gameFiles_) { folder_.write("GAME.SV1", original_.bytes()); }

    // Static because it runs in the constructor's initialiser list, before any member exists. It
    // gives the four types used in the save fixed names, which the expected change lines then
    // quote.
    static memoryFileSet gameFiles() {
        auto files = testing::makeGameFiles(limits);
        auto equipment = testing::makeEquipmentFile();
        for (const auto& [type, name] : {std::pair<std::uint16_t, std::string>{tank, "Pz IIIJ"},
                                         {flak, "88mm FlaK 36"},
                                         {artillery, "Wespe"},
                                         {truck, "Opel\x1b[31m"}}) {
            testing::nameEquipment(equipment, type, name);
        }
        files.put("PANZEQUP.EQP", std::move(equipment));
        return files;
    }

    // Turn 4 of 12, prestige 1234: slot 1 a worn tank, slot 2 towed
    // artillery, slot 3 destroyed, slot 81 flak; slot 11 lies outside the
    // scenario's slots.
    static saveBuilder baseSave() {
        // The units are chosen so that the actions differ in effect: slot 1 is below full in
        // strength, fuel and ammunition, slot 2 already has strength 10, slot 81 is above it with
        // 12, and slot 11 has strength 4 but must be left alone. A change to any of these values
        // shifts the unit counts and bytes expected throughout the tests.
        saveBuilder save;
        // Turns left are stored, not the turn: with a limit of 12, 9 left is turn 12 - 9 + 1 = 4.
        save.turnsLeft(9).prestige(1234);
        // Experience is held in two parts, so 1 hundred and 50 make 150. Fuel 10 of 21 and
        // ammunition 3 of 4 leave room to refuel.
        save.unitAt(
            1,
            {.typeID = tank, .strength = 7, .fuel = 10, .ammunition = 3, .experienceLow = 50, .experienceHundreds = 1});
        save.unitAt(2, {.typeID = artillery, .transportID = truck, .strength = 10});
        save.unitAt(3, {.typeID = truck, .strength = 0});
        save.unitAt(81, {.typeID = flak, .strength = 12, .fuel = 28, .ammunition = 5});
        save.unitAt(11, {.typeID = tank, .strength = 4});
        return save;
    }

    // Takes the arguments without a program name. The last path in the setup names a file that no
    // test here creates. Both streams are fresh for each call, so the text returned belongs to
    // this run alone.
    runOutcome run(std::vector<std::string> args) {
        std::ostringstream out;
        std::ostringstream err;
        const pgsaveSetup setup{systemFileSystem(), data_, false, "the test's files", folder_.at("no-editor.exe")};
        runOutcome outcome;
        outcome.status = runPgsave(args, out, err, setup);
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

    // Offset in the whole file of one byte of a slot's record. In the tables below byte 31 is
    // strength, 35 fuel, 36 ammunition, 39 and 40 the experience below and in hundreds, and 41, 42
    // and 44 the state bytes that a revival sets.
    std::size_t at(std::int64_t slot, std::size_t byte) const { return original_.recordOffset(slot) + byte; }

    // Starts from the original save each time, not from the file on disk, so comparing a file with
    // the result also proves that no byte outside the list was touched. An offset past the end
    // throws from at() instead of writing beyond the vector.
    std::vector<std::uint8_t> withChanges(const byteChanges& changes) const {
        auto bytes = original_.bytes();
        for (const auto& [offset, value] : changes) {
            bytes.at(offset) = value;
        }
        return bytes;
    }

    // Puts the original save back and removes its backup.
    void reset() {
        // Refused cases expect the folder to hold GAME.SV1 and nothing else, so a backup left by
        // an earlier case would fail them. The first case of a loop has no backup yet, hence the
        // check before removing it.
        folder_.write("GAME.SV1", original_.bytes());
        if (folder_.exists("GAME.SV1.bak")) {
            std::filesystem::remove(testing::nativePath(folder_.at("GAME.SV1.bak")));
        }
    }

    memoryFileSet gameFiles_;
    // Constructed from gameFiles_, so it must stay declared after it: members are initialised in
    // the order of declaration, whatever order the constructor lists.
    gameData data_;
    testing::scratchFolder folder_;
    // The yardstick for the whole fixture: files are compared with it, and at() takes its record
    // offsets from it. length_ is computed from it and must therefore follow it.
    const saveBuilder original_ = baseSave();
    const std::size_t length_ = original_.bytes().size();
    // Full path of the save, as the messages print it; it needs folder_ to be initialised first.
    const std::string save_ = folder_.at("GAME.SV1");
};

// Each field at its bounds and one past them, and the assignments that name
// nothing or name it wrongly. A refused assignment writes nothing at all.
TEST_F(pgsaveUnitsTest, setKeepsEveryFieldWithinWhatTheActionsWrite) {
    // One assignment with its expected result. Status 1 means the save was read and the value or
    // slot refused, so the error names the save; status 2 means the command line itself was wrong,
    // whatever the save holds.
    struct assignmentCase {
        std::string assignment;
        int status;
        std::string error;    // exit 1: after "pgsave: SAVE: "; exit 2: the usage phrase
        byteChanges changes;  // exit 0
    };
    // Where prestige and turns left lie depends on the length of the save, so both offsets are
    // worked out from length_. They hold for edited saves too, because an edit keeps the length.
    const std::size_t prestige = layout::prestigeOffset(length_);
    const std::size_t turnsLeft = layout::turnsLeftOffset(length_);
    // The changes follow the stored form. Experience 237 is split into 37 and 2 hundreds, and 500
    // into 0 and 5. Prestige is two bytes, low one first: 50000 is 0xC350, stored as 0x50, 0xC3. A
    // turn is stored as turns left, 12 - turn + 1, so turn 1 writes 12 and turn 12 writes 1. Fuel
    // and ammunition limits are those of the unit's type, or for fuel of its transport when it has
    // one.
    const std::vector<assignmentCase> cases = {
        {"1.strength=1", 0, "", {{at(1, 31), 1}}},
        {"1.strength=15", 0, "", {{at(1, 31), 15}}},
        {"1.strength=0", 1, "1.strength=0: strength must be 1 to 15", {}},
        {"1.strength=16", 1, "1.strength=16: strength must be 1 to 15", {}},
        {"1.strength=-1", 1, "1.strength=-1: strength must be 1 to 15", {}},
        {"1.experience=0", 0, "", {{at(1, 39), 0}, {at(1, 40), 0}}},
        {"1.experience=500", 0, "", {{at(1, 39), 0}, {at(1, 40), 5}}},
        {"1.experience=237", 0, "", {{at(1, 39), 37}, {at(1, 40), 2}}},
        {"1.experience=-1", 1, "1.experience=-1: experience must be 0 to 500", {}},
        {"1.experience=501", 1, "1.experience=501: experience must be 0 to 500", {}},
        {"1.fuel=0", 0, "", {{at(1, 35), 0}}},
        {"1.fuel=21", 0, "", {{at(1, 35), 21}}},
        {"1.fuel=full", 0, "", {{at(1, 35), 21}}},
        {"1.fuel=22", 1, "1.fuel=22: fuel must be 0 to 21 (full) for this unit", {}},
        {"1.fuel=-1", 1, "1.fuel=-1: fuel must be 0 to 21 (full) for this unit", {}},
        // Towed: the truck's fuel, as refuel gives it.
        {"2.fuel=full", 0, "", {{at(2, 35), 42}}},
        {"2.fuel=43", 1, "2.fuel=43: fuel must be 0 to 42 (full) for this unit", {}},
        {"1.ammo=4", 0, "", {{at(1, 36), 4}}},
        {"1.ammo=full", 0, "", {{at(1, 36), 4}}},
        {"1.ammo=5", 1, "1.ammo=5: ammo must be 0 to 4 (full) for this unit", {}},
        {"1.ammo=-1", 1, "1.ammo=-1: ammo must be 0 to 4 (full) for this unit", {}},
        {"prestige=0", 0, "", {{prestige, 0}, {prestige + 1, 0}}},
        {"prestige=50000", 0, "", {{prestige, 0x50}, {prestige + 1, 0xC3}}},
        {"prestige=50001", 1, "prestige=50001: prestige must be 0 to 50000", {}},
        {"prestige=-1", 1, "prestige=-1: prestige must be 0 to 50000", {}},
        {"turn=1", 0, "", {{turnsLeft, 12}}},
        {"turn=12", 0, "", {{turnsLeft, 1}}},
        {"turn=0", 1, "turn=0: turn must be 1 to 12 (the scenario's turn limit)", {}},
        {"turn=13", 1, "turn=13: turn must be 1 to 12 (the scenario's turn limit)", {}},
        {"turn=-1", 1, "turn=-1: turn must be 1 to 12 (the scenario's turn limit)", {}},
        // Slots that hold no unit the editor may touch (172, the last slot,
        // passes the command line), and a destroyed unit in any field.
        {"11.strength=10", 1, "11.strength=10: slot 11 holds no current unit of this scenario", {}},
        {"4.fuel=0", 1, "4.fuel=0: slot 4 holds no current unit of this scenario", {}},
        {"172.strength=3", 1, "172.strength=3: slot 172 holds no current unit of this scenario", {}},
        {"3.strength=10",
         1,
         "3.strength=10: the unit in slot 3 is destroyed; strength is set on active units only (revive brings it "
         "back)",
         {}},
        {"3.experience=300",
         1,
         "3.experience=300: the unit in slot 3 is destroyed; experience is set on active units only (revive brings "
         "it back)",
         {}},
        {"3.fuel=0",
         1,
         "3.fuel=0: the unit in slot 3 is destroyed; fuel is set on active units only (revive brings it back)",
         {}},
        {"3.ammo=full",
         1,
         "3.ammo=full: the unit in slot 3 is destroyed; ammo is set on active units only (revive brings it back)",
         {}},
        // Wrong on the command line itself.
        {"1.morale=3",
         2,
         "'1.morale=3': unknown field 'morale'; the fields are strength, experience, fuel, ammo, equipment, transport, "
         "prestige and turn",
         {}},
        {"1.strength=ten", 2, "'1.strength=ten': the value must be a whole number", {}},
        {"1.strength=full", 2, "'1.strength=full': the value must be a whole number", {}},
        {"1.strength=", 2, "'1.strength=': the value must be a whole number", {}},
        {"x.strength=3",
         2,
         "'x.strength=3' is no assignment; write SLOT.FIELD=VALUE (3.strength=12) or prestige=N, turn=N",
         {}},
        {"173.strength=3", 2, "'173.strength=3': slots are 1 to 172", {}},
        {"strength=3", 2, "'strength=3': strength needs a slot, as in 3.strength=...", {}},
        {"1.turn=3", 2, "'1.turn=3': turn belongs to the whole save, not a slot", {}},
    };
    for (const assignmentCase& test : cases) {
        SCOPED_TRACE(test.assignment);
        reset();
        // A good assignment beside the one tested: written only with it.
        const runOutcome outcome = run({"set", save_, "81.experience=300", test.assignment});

        EXPECT_EQ(outcome.status, test.status) << outcome.err;
        if (test.status == 0) {
            // A copy, since the second assignment's bytes are added: 300 experience for slot 81 is
            // 0 in the low byte and 3 hundreds.
            byteChanges changes = test.changes;
            changes.insert(changes.end(), {{at(81, 39), 0}, {at(81, 40), 3}});
            EXPECT_EQ(folder_.read("GAME.SV1"), withChanges(changes));
            EXPECT_EQ(folder_.read("GAME.SV1.bak"), original_.bytes());
            EXPECT_EQ(outcome.err, "");
            continue;
        }
        EXPECT_EQ(outcome.out, "");
        // Refusals of status 1 name the save; those of status 2 leave it out and end with the
        // pointer to the help.
        EXPECT_EQ(outcome.err, test.status == 1 ? "pgsave: " + save_ + ": " + test.error + "\n"
                                                : "pgsave: " + test.error + "; try 'pgsave --help'\n");
        // The assignment to slot 81 is valid by itself, so an unchanged file shows that one bad
        // assignment holds back the good ones. The folder listing adds that no backup or temporary
        // file stays behind.
        EXPECT_EQ(folder_.read("GAME.SV1"), original_.bytes());
        EXPECT_EQ(folder_.names(), std::vector<std::string>{"GAME.SV1"});
    }
}

// Three runs: one with real changes, one whose values are already in the save, and one that sets a
// field twice.
TEST_F(pgsaveUnitsTest, setListsItsChangesAndCountsAValueInPlaceAsNone) {
    // Slot 1 already has fuel 10, so three assignments give two change lines and a count of 2.
    const runOutcome changed = run({"set", save_, "1.strength=10", "1.fuel=10", "prestige=2000"});

    EXPECT_EQ(changed.status, 0);
    EXPECT_EQ(changed.out, save_ + ": slot 1 (Pz IIIJ) strength 7 -> 10\n" + save_ + ": prestige 1234 -> 2000\n" +
                               save_ + ": Fields set (2). Original backup: GAME.SV1.bak\n");

    reset();
    // Strength 7 and turn 4 are what baseSave holds. With nothing to change, the run succeeds but
    // makes no backup, as the folder listing shows.
    const runOutcome same = run({"set", save_, "1.strength=7", "turn=4"});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, save_ + ": No changes needed.\n");
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"GAME.SV1"});

    // Two values for one field are refused rather than the last one winning; the error names the
    // later assignment first, then the one it clashes with.
    const runOutcome twice = run({"set", save_, "1.strength=8", "1.strength=9"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(twice.err, "pgsave: " + save_ + ": 1.strength=9: sets the same field as 1.strength=8\n");
}

// --units: the action's own rule for the slots named, and a slot that does
// not fit the action refuses the whole edit.
TEST_F(pgsaveUnitsTest, unitsLimitAnActionToTheSlotsNamed) {
    // One command without its save, which the loop appends. The changes are relative to the
    // original save and stay empty for refusals and for edits that find nothing to do.
    struct unitsCase {
        std::vector<std::string> args;
        int status;
        std::string message;  // the output line, or the error after "pgsave: "
        byteChanges changes;
    };
    // The count in a message is of units changed, not of slots named: heal-10 on 1-2 reports 1,
    // because slot 2 already has strength 10. heal-10 sets the strength rather than raising it, so
    // slot 81 goes down from 12 to 10. refuel on slot 2 writes 42, the truck's fuel, and 6, the
    // artillery's own ammunition. One unfit slot in a list, such as 3 in 1,3, refuses the edit for
    // slot 1 too.
    const std::vector<unitsCase> cases = {
        {{"heal-10", "--units", "81"},
         0,
         "Units restored to strength 10 (1 units). Original backup: GAME.SV1.bak",
         {{at(81, 31), 10}}},
        {{"heal-10", "--units=1,81"},
         0,
         "Units restored to strength 10 (2 units). Original backup: GAME.SV1.bak",
         {{at(1, 31), 10}, {at(81, 31), 10}}},
        {{"heal-10", "--units", "1-2"},
         0,
         "Units restored to strength 10 (1 units). Original backup: GAME.SV1.bak",
         {{at(1, 31), 10}}},
        // Both ends of a range are in it.
        {{"give-xp", "--units", "1-2"},
         0,
         "Unit experience set to 500 (2 units). Original backup: GAME.SV1.bak",
         {{at(1, 39), 0}, {at(1, 40), 5}, {at(2, 39), 0}, {at(2, 40), 5}}},
        {{"refuel", "--units", "2"},
         0,
         "Units refuelled and rearmed (1 units). Original backup: GAME.SV1.bak",
         {{at(2, 35), 42}, {at(2, 36), 6}}},
        {{"revive", "--units", "3"},
         0,
         "Current-scenario destroyed units revived (1 units). Original backup: GAME.SV1.bak",
         {{at(3, 31), 10}, {at(3, 41), 0}, {at(3, 42), 1}, {at(3, 44), 1}}},
        {{"heal-10", "--units", "2"}, 0, "No changes needed.", {}},
        {{"heal-10", "--units", "1,3"}, 1, "slot 3: the unit is destroyed; revive it first", {}},
        {{"give-xp", "--units", "1,11"}, 1, "slot 11: no current unit of this scenario", {}},
        {{"heal-xp", "--units", "4"}, 1, "slot 4: no current unit of this scenario", {}},
        {{"revive", "--units", "1"}, 1, "slot 1: the unit is active; only destroyed units are revived", {}},
        {{"heal-10", "--units", "0"}, 2, "--units: '0': slots are 1 to 172, ranges ascending", {}},
        {{"heal-10", "--units", "170-173"}, 2, "--units: '170-173': slots are 1 to 172, ranges ascending", {}},
        {{"heal-10", "--units", "173"}, 2, "--units: '173': slots are 1 to 172, ranges ascending", {}},
        // 172, the last slot, passes the command line; this save holds nothing there.
        {{"heal-10", "--units", "172"}, 1, "slot 172: no current unit of this scenario", {}},
        {{"heal-10", "--units", "1,172-172"}, 1, "slot 172: no current unit of this scenario", {}},
        {{"heal-10", "--units", "5-3"}, 2, "--units: '5-3': slots are 1 to 172, ranges ascending", {}},
        {{"heal-10", "--units", "1,,2"}, 2, "--units: '' is no slot or range of slots, as in 1,3,81-84", {}},
        {{"heal-10", "--units", "1-"}, 2, "--units: '1-' is no slot or range of slots, as in 1,3,81-84", {}},
        {{"heal-10", "--units="}, 2, "--units needs a list of slots", {}},
        {{"set-prestige", "--units", "1"},
         2,
         "--units applies to heal-xp, heal-10, give-xp, refuel and revive, not to set-prestige",
         {}},
        {{"restore", "--units", "1"},
         2,
         "--units applies to heal-xp, heal-10, give-xp, refuel and revive, not to restore",
         {}},
    };
    for (const unitsCase& test : cases) {
        std::vector<std::string> args = test.args;
        SCOPED_TRACE(args[0] + " " + args[1]);
        reset();
        // The save follows the option, so --units must take just one argument as its list and
        // leave the next one as the save.
        args.push_back(save_);

        const runOutcome outcome = run(args);

        EXPECT_EQ(outcome.status, test.status);
        if (test.status == 0) {
            EXPECT_EQ(outcome.out, save_ + ": " + test.message + "\n");
            EXPECT_EQ(outcome.err, "");
            // For the case that needs no changes the list is empty, and this compares with the
            // original save.
            EXPECT_EQ(folder_.read("GAME.SV1"), withChanges(test.changes));
            continue;
        }
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, test.status == 1 ? "pgsave: " + save_ + ": " + test.message + "\n"
                                                : "pgsave: " + test.message + "; try 'pgsave --help'\n");
        EXPECT_EQ(folder_.read("GAME.SV1"), original_.bytes());
        EXPECT_EQ(folder_.names(), std::vector<std::string>{"GAME.SV1"});
    }
}

// The lines of a dry run (all but its last) are what diff lists after the
// real run; the dry run writes nothing, no backup either.
TEST_F(pgsaveUnitsTest, aDryRunPrintsWhatTheRunThenChangesAndDiffPrintsItAgain) {
    // Between them the commands change unit fields, state bytes, prestige and the turn, so the
    // different kinds of change line are all compared.
    const std::vector<std::vector<std::string>> commands = {
        {"heal-xp"},    {"give-xp", "--units", "1,81"},
        {"refuel"},     {"revive"},
        {"reset-turn"}, {"set", "1.strength=15", "2.fuel=full", "81.ammo=0", "prestige=0", "turn=12"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        reset();
        auto args = command;
        // set takes the save right after its own name, at index 1; the other commands take it at
        // the end. For give-xp with its option that is index 3, behind the list of slots.
        args.insert(args.begin() + (command[0] == "set" ? 1 : static_cast<std::ptrdiff_t>(command.size())), save_);
        auto dryArgs = args;
        dryArgs.insert(dryArgs.begin(), "--dry-run");

        // Must come before the real run, while the save is still the original; the listing then
        // describes the very changes that the run below makes.
        const runOutcome dry = run(dryArgs);
        ASSERT_EQ(dry.status, 0) << dry.err;
        EXPECT_EQ(folder_.read("GAME.SV1"), original_.bytes());
        EXPECT_EQ(folder_.names(), std::vector<std::string>{"GAME.SV1"});
        // Finds the start of the last line. The search begins at size - 2 to pass over the final
        // newline: for "a\nb\n" it starts at 2, finds the newline at 1 and gives 2. With a single
        // line rfind returns npos, and adding 1 wraps round to 0.
        const std::size_t lastLine = dry.out.rfind('\n', dry.out.size() - 2) + 1;
        EXPECT_EQ(dry.out.substr(lastLine).rfind(save_ + ": Dry run: ", 0), 0u) << dry.out;
        const std::string listed = dry.out.substr(0, lastLine);
        // Without this, a dry run and a diff that both listed nothing would pass as equal.
        EXPECT_FALSE(listed.empty());

        ASSERT_EQ(run(args).status, 0);
        // Compares the edited save with the backup that the run just made, which holds the
        // original, so the values run in the same direction as in the dry run.
        const runOutcome diff = run({"diff", save_});
        EXPECT_EQ(diff.status, 0) << diff.err;
        EXPECT_EQ(diff.out, listed);
    }
}

// A revival lists the three state bytes it sets beside the strength; the
// escape byte in the name comes out escaped.
TEST_F(pgsaveUnitsTest, theChangeLinesShowNamesWithoutControlBytes) {
    const runOutcome outcome = run({"--dry-run", "revive", save_});

    // Old values are read from the built save instead of being written out here. All three must
    // differ from the new ones, or the run would list fewer than the 4 changes expected below.
    const auto old = [&](std::size_t byte) { return std::to_string(original_.bytes()[at(3, byte)]); };
    // The doubled backslash stands for the four printed characters \x1b; the name in the game data
    // holds the single escape byte.
    const std::string unit = save_ + ": slot 3 (Opel\\x1b[31m) ";
    EXPECT_EQ(outcome.out, unit + "strength 0 -> 10\n" + unit + "byte41 " + old(41) + " -> 0\n" + unit + "byte42 " +
                               old(42) + " -> 1\n" + unit + "byte44 " + old(44) + " -> 1\n" + save_ +
                               ": Dry run: 4 changes listed, nothing written.\n");
}

// Follows one save from having no backup, through an edit and a dry restore, to a real restore.
TEST_F(pgsaveUnitsTest, restoreListsWhatItWouldPutBackAndDiffNeedsABackup) {
    const runOutcome none = run({"diff", save_});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err,
              "pgsave: " + save_ + ": no backup GAME.SV1.bak to compare with: the save was never edited here\n");

    ASSERT_EQ(run({"set", save_, "1.strength=12", "turn=2"}).status, 0);
    // Kept to show further down that the dry restore left the edited save as it was.
    const auto edited = folder_.read("GAME.SV1");
    // The arrows run from the save's present value to the backup's, so strength reads 12 -> 7.
    // diff prints the same change the other way round, from backup to save.
    const runOutcome dry = run({"--dry-run", "restore", save_});
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(dry.out, save_ + ": slot 1 (Pz IIIJ) strength 12 -> 7\n" + save_ + ": turn 2 -> 4\n" + save_ +
                           ": Dry run: would restore from GAME.SV1.bak, nothing written.\n");
    EXPECT_EQ(folder_.read("GAME.SV1"), edited);

    ASSERT_EQ(run({"restore", save_}).status, 0);
    // restore leaves the backup in place: diff still finds it here and reports the two as the
    // same.
    const runOutcome same = run({"diff", save_});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, save_ + ": the same as GAME.SV1.bak.\n");
}

// The save is the first operand of set, even when its path holds an "=";
// an assignment first with a save after it is the order turned round.
TEST_F(pgsaveUnitsTest, setTakesItsFirstOperandAsTheSaveWhateverItsName) {
    // The equals sign is in the folder's name, so the whole path could be taken for an assignment
    // if operands were sorted by their looks.
    std::filesystem::create_directory(testing::nativePath(folder_.at("PG=1")));
    folder_.write("PG=1/GAME.SV1", original_.bytes());
    const std::string odd = folder_.at("PG=1/GAME.SV1");
    const std::size_t prestige = layout::prestigeOffset(length_);
    auto expected = original_.bytes();
    // Prestige 2000 is 0x07D0 and is stored low byte first.
    expected[prestige] = 0xD0;  // 2000
    expected[prestige + 1] = 0x07;

    // The save must be taken from its position both with and without the "--" that ends the
    // options.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"set", odd, "prestige=2000"}, {"set", "--", odd, "prestige=2000"}}) {
        SCOPED_TRACE(args[1]);
        // Puts the value back to 1234, or the second pass would find prestige 2000 already there
        // and report no changes.
        folder_.write("PG=1/GAME.SV1", original_.bytes());
        const runOutcome outcome = run(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out,
                  odd + ": prestige 1234 -> 2000\n" + odd + ": Fields set (1). Original backup: GAME.SV1.bak\n");
        EXPECT_EQ(folder_.read("PG=1/GAME.SV1"), expected);
    }

    // Assignment before save, and assignment with no save at all: both get the same usage error,
    // and neither may touch the existing GAME.SV1.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"set", "prestige=2000", save_}, {"set", "prestige=2000"}}) {
        const runOutcome outcome = run(args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(
            outcome.err,
            "pgsave: set takes a saved game first, then assignments such as 3.strength=12; try 'pgsave --help'\n");
    }
    EXPECT_EQ(folder_.read("GAME.SV1"), original_.bytes());
}

// The game went on after an edit: bytes that no edit writes, with or
// without a later turn.
// Restore says what it would throw away and puts the backup back only with
// --force; its dry run counts those bytes as diff does.
TEST_F(pgsaveUnitsTest, restoreThrowsAwayPlayOnlyWithForce) {
    const std::size_t turnsLeft = layout::turnsLeftOffset(length_);
    // The refusal is put together from this opening, the case's own account of what would be lost,
    // and the closing words below.
    const std::string refusal = "pgsave: " + save_ + ": restoring would throw away more than this program's edits: ";
    const std::string force =
        " (the game saved over it since?); restore with --force to put the backup back all the same\n";
    // Simulates the game writing over an edited save. played is laid over the file after the edit,
    // lost is the middle of the refusal, and otherBytes is the count that the text and JSON output
    // must give.
    struct playCase {
        std::string name;
        byteChanges played;  // over the edited save
        std::string lost;
        std::int64_t otherBytes;
    };
    // A strength byte counts as an other byte when its slot is not current: slot 11 brings the
    // first case to 5. In the second, 7 turns left is turn 12 - 7 + 1 = 6; that change is reported
    // as a turn, so the count of other bytes is 1, not 2.
    const std::vector<playCase> cases = {
        {"other bytes",
         {{at(1, 5), 0x55}, {at(1, 6), 0x66}, {at(2, 5), 0x25}, {at(2, 6), 0x26}, {at(11, 31), 3}},
         "5 other bytes differ, which no edit of this program writes",
         5},
        {"both",
         {{turnsLeft, 7}, {at(1, 5), 0x55}},
         "the save is at turn 6, its backup at turn 4, and 1 other bytes differ, which no edit of this program "
         "writes",
         1},
    };
    for (const playCase& test : cases) {
        SCOPED_TRACE(test.name);
        reset();
        // Makes the backup and one difference that is the editor's own, fuel 10 to 0, which must
        // be listed apart from the bytes of play.
        ASSERT_EQ(run({"set", save_, "1.fuel=0"}).status, 0);
        auto played = folder_.read("GAME.SV1");
        for (const auto& [offset, value] : test.played) {
            played.at(offset) = value;
        }
        folder_.write("GAME.SV1", played);

        // A dry run without --force is refused like the real one, with the same words and nothing
        // on standard output.
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"restore", save_}, {"--dry-run", "restore", save_}}) {
            const runOutcome refused = run(args);
            EXPECT_EQ(refused.status, 1);
            EXPECT_EQ(refused.out, "");
            EXPECT_EQ(refused.err, refusal + test.lost + force);
            EXPECT_EQ(folder_.read("GAME.SV1"), played);
        }

        // The dry run and diff tell the same, each from its side.
        const bool laterTurn = test.played.front().first == turnsLeft;
        const std::string other = test.otherBytes == 0
                                      ? ""
                                      : save_ + ": " + std::to_string(test.otherBytes) +
                                            " other bytes differ, which no edit of this program writes (the game saved "
                                            "over it since?)\n";
        const runOutcome dry = run({"--dry-run", "--force", "restore", save_});
        EXPECT_EQ(dry.status, 0) << dry.err;
        // Order of the lines: unit fields, then the turn, then the other bytes, then the summary.
        // The diff below has the same order but opposite arrows, and no summary.
        EXPECT_EQ(dry.out, save_ + ": slot 1 (Pz IIIJ) fuel 0 -> 10\n" + (laterTurn ? save_ + ": turn 6 -> 4\n" : "") +
                               other + save_ + ": Dry run: would restore from GAME.SV1.bak, nothing written.\n");
        const runOutcome diff = run({"diff", save_});
        EXPECT_EQ(diff.status, 0) << diff.err;
        EXPECT_EQ(diff.out,
                  save_ + ": slot 1 (Pz IIIJ) fuel 10 -> 0\n" + (laterTurn ? save_ + ": turn 4 -> 6\n" : "") + other);
        // The comma closes the number, so a count of 5 cannot match the start of 50.
        const std::string counted = "\"otherBytes\":" + std::to_string(test.otherBytes) + ",";
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"--json", "--dry-run", "--force", "restore", save_}, {"--json", "diff", save_}}) {
            const runOutcome json = run(args);
            EXPECT_NE(json.out.find(counted), std::string::npos) << json.out;
        }
        // The dry runs and diffs up to here must have left the played save alone, --force or not.
        EXPECT_EQ(folder_.read("GAME.SV1"), played);

        const runOutcome forced = run({"--force", "restore", save_});
        EXPECT_EQ(forced.status, 0) << forced.err;
        EXPECT_EQ(forced.out, save_ + ": Restored from GAME.SV1.bak.\n");
        // The forced restore brings back the whole backup, so the bytes of play are gone together
        // with the edit.
        EXPECT_EQ(folder_.read("GAME.SV1"), original_.bytes());
    }
}

// A turn the editor set is the editor's edit, however far it moves the
// save on: restore puts the backup back without --force, and says nothing of
// play.
TEST_F(pgsaveUnitsTest, restoreAfterSetTurnNeedsNoForce) {
    ASSERT_EQ(run({"set", save_, "turn=11"}).status, 0);
    // A second edit on purpose: the backup must remain the one from before the first, or the
    // restore below would stop at turn 11 instead of going back to turn 4.
    ASSERT_EQ(run({"set", save_, "1.fuel=0"}).status, 0);

    const runOutcome dry = run({"--dry-run", "restore", save_});
    EXPECT_EQ(dry.status, 0) << dry.err;
    // Both edits are listed, and there is no line about other bytes, since every difference here
    // was written by set.
    EXPECT_EQ(dry.out, save_ + ": slot 1 (Pz IIIJ) fuel 0 -> 10\n" + save_ + ": turn 11 -> 4\n" + save_ +
                           ": Dry run: would restore from GAME.SV1.bak, nothing written.\n");
    const runOutcome restored = run({"restore", save_});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(restored.err, "");
    EXPECT_EQ(restored.out, save_ + ": Restored from GAME.SV1.bak.\n");
    EXPECT_EQ(folder_.read("GAME.SV1"), original_.bytes());
}

// A save the game wrote again since the backup: diff says so rather than
// pass the other bytes over, and a save of another length or scenario is no
// comparison.
TEST_F(pgsaveUnitsTest, diffCountsTheBytesNoEditWritesAndRefusesAnotherGame) {
    ASSERT_EQ(run({"set", save_, "1.fuel=0"}).status, 0);
    auto played = folder_.read("GAME.SV1");
    // Flipping a bit makes the byte differ whatever its value was, so the count of 2 does not hang
    // on what the save builder put there.
    played[at(1, 5)] ^= 1;
    played[at(11, 31)] ^= 1;  // not a current slot
    folder_.write("GAME.SV1", played);

    const runOutcome outcome = run({"diff", save_});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, save_ + ": slot 1 (Pz IIIJ) fuel 10 -> 0\n" + save_ +
                               ": 2 other bytes differ, which no edit of this program writes (the game saved over "
                               "it since?)\n");

    // Ten bytes longer than the backup, which is still the one made by the set above; this test
    // never calls reset().
    saveBuilder other(length_ + 10);
    other.turnsLeft(9).unitAt(1, {.typeID = tank, .strength = 7});
    folder_.write("GAME.SV1", other.bytes());
    const runOutcome longer = run({"diff", save_});
    EXPECT_EQ(longer.status, 1);
    // The backup's length comes first, then the save's, in the same order as the old and new
    // values of a change line.
    EXPECT_EQ(longer.err, "pgsave: " + save_ + ": cannot compare with GAME.SV1.bak: the two saves differ in length (" +
                              std::to_string(length_) + " and " + std::to_string(length_ + 10) +
                              " bytes): not one game\n");

    // The player started scenario 2 under the same name: what differs is all of it.
    saveBuilder next = baseSave();
    // The length stays the same as the backup's, so this gets past the length check and is refused
    // for its scenario: 1 in the backup, 2 in the save.
    next.scenario(2);
    folder_.write("GAME.SV1", next.bytes());
    const runOutcome another = run({"diff", save_});
    EXPECT_EQ(another.status, 1);
    EXPECT_EQ(another.out, "");
    EXPECT_EQ(
        another.err,
        "pgsave: " + save_ + ": cannot compare with GAME.SV1.bak: the two saves hold different scenarios (1 and 2)\n");
}

}  // namespace
}  // namespace vorlitane
