// pgsave --json read back by a JSON parser of its own (nlohmann-json), each
// value compared with what the save holds, over real files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/run_pgsave.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"

namespace vorlitane {
namespace {

using json = nlohmann::ordered_json;  // the keys in the order pgsave writes them
using testing::saveBuilder;

constexpr testing::scenarioBytes limits{.primarySlots = 10, .secondarySlots = 5, .turnLimit = 12};

// Full fuel (t * 7) % 90, full ammunition t % 17 + 1 (makeEquipmentFile).
constexpr std::uint16_t tank = 3;       // fuel 21, ammunition 4
constexpr std::uint16_t flak = 4;       // fuel 28, ammunition 5
constexpr std::uint16_t artillery = 8;  // fuel 56, ammunition 9
constexpr std::uint16_t truck = 6;

// The names as the game data holds them and as a JSON reader gets them: an
// escape byte passes as U+001B, a byte of another encoding becomes U+FFFD.
const std::vector<std::pair<std::uint16_t, std::string>> names = {
    {tank, "Pz IIIJ"}, {flak, "88mm FlaK \xE4"}, {artillery, "Wespe\x1b[31m"}, {truck, "Opel Blitz"}};

class pgsaveJsonTest : public ::testing::Test {
protected:
    pgsaveJsonTest() : gameFiles_(gameFiles()), data_(gameFiles_) { folder_.write("GAME.SV1", original_.bytes()); }

    static memoryFileSet gameFiles() {
        auto files = testing::makeGameFiles(limits);
        auto equipment = testing::makeEquipmentFile();
        for (const auto& [type, name] : names) {
            testing::nameEquipment(equipment, type, name);
        }
        files.put("PANZEQUP.EQP", std::move(equipment));
        return files;
    }

    // Turn 4 of 12, prestige 1234. Every number of a unit differs from the
    // others, so that one field read for another shows. Slot 2 holds
    // experience 500 as 4 hundreds and 100, which give-xp writes as 5 and 0.
    static saveBuilder baseSave() {
        saveBuilder save;
        save.turnsLeft(9).prestige(1234);
        save.unitAt(
            1,
            {.typeID = tank, .strength = 7, .fuel = 19, .ammunition = 3, .experienceLow = 37, .experienceHundreds = 2});
        save.unitAt(2, {.typeID = flak,
                        .strength = 13,
                        .fuel = 6,
                        .ammunition = 1,
                        .experienceLow = 100,
                        .experienceHundreds = 4});
        save.unitAt(3, {.typeID = truck, .strength = 0, .fuel = 8, .ammunition = 2, .experienceLow = 40});
        save.unitAt(81, {.typeID = artillery,
                         .transportID = truck,
                         .strength = 11,
                         .fuel = 30,
                         .ammunition = 5,
                         .experienceLow = 20,
                         .experienceHundreds = 5});
        return save;
    }

    struct runOutcome {
        int status = -1;
        std::vector<json> objects;  // with --json: one per line of the output
        std::string out;
        std::string err;
    };

    runOutcome run(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        const pgsaveSetup setup{systemFileSystem(), data_, false, "the test's files", folder_.at("no-editor.exe")};
        runOutcome outcome;
        outcome.status = runPgsave(args, out, err, setup);
        outcome.out = out.str();
        outcome.err = err.str();
        if (std::find(args.begin(), args.end(), "--json") == args.end()) {
            return outcome;
        }
        std::istringstream lines(outcome.out);
        for (std::string line; std::getline(lines, line);) {
            // Strict: a line that is no JSON, or no valid UTF-8, is discarded.
            json value = json::parse(line, nullptr, false);
            EXPECT_TRUE(value.is_object()) << "not a JSON object: " << line;
            outcome.objects.push_back(std::move(value));
        }
        EXPECT_TRUE(outcome.out.empty() || outcome.out.back() == '\n');
        return outcome;
    }

    static json change(std::optional<std::int64_t> slot, const char* field, std::int64_t old, std::int64_t now) {
        return json{{"slot", slot ? json(*slot) : json(nullptr)}, {"field", field}, {"old", old}, {"new", now}};
    }

    static json changes(const std::string& save, json list, bool written, const json& backup) {
        return json{{"save", save}, {"changes", std::move(list)}, {"written", written}, {"backup", backup}};
    }

    memoryFileSet gameFiles_;
    gameData data_;
    testing::scratchFolder folder_;
    const saveBuilder original_ = baseSave();
    const std::string save_ = folder_.at("GAME.SV1");
    const std::string backup_ = save_ + ".bak";
};

TEST_F(pgsaveJsonTest, infoGivesTheSavesOwnValues) {
    const auto unitJson = [](std::int64_t slot, std::int64_t type, const std::string& name, std::int64_t strength,
                             std::int64_t experience, std::int64_t fuel, std::int64_t ammo, std::int64_t transport) {
        return json{{"slot", slot},
                    {"type", type},
                    {"name", name},
                    {"strength", strength},
                    {"experience", experience},
                    {"fuel", fuel},
                    {"ammo", ammo},
                    {"transport", transport},
                    {"state", strength == 0 ? "destroyed" : "active"}};
    };
    const json expected = {
        {"save", save_},
        {"scenario", 1},
        {"turn", 4},
        {"turnLimit", 12},
        {"prestige", 1234},
        {"activeUnits", 3},
        {"destroyedUnits", 1},
        {"units", json::array({unitJson(1, tank, "Pz IIIJ", 7, 237, 19, 3, 0),
                               unitJson(2, flak, "88mm FlaK \xEF\xBF\xBD", 13, 500, 6, 1, 0),
                               unitJson(3, truck, "Opel Blitz", 0, 40, 8, 2, 0),
                               unitJson(81, artillery, "Wespe\x1b[31m", 11, 520, 30, 5, truck)})},
    };

    const auto outcome = run({"--json", "info", save_});

    EXPECT_EQ(outcome.status, 0) << outcome.err;
    ASSERT_EQ(outcome.objects.size(), 1u) << outcome.out;
    EXPECT_EQ(outcome.objects[0], expected) << outcome.objects[0].dump();
}

// Every byte the run writes is named, the same by the dry run, the run and
// diff: experience stored anew at the same value too.
TEST_F(pgsaveJsonTest, theDryRunTheRunAndDiffListTheSameChanges) {
    const json listed = json::array({change(1, "experience", 237, 500), change(2, "byte39", 100, 0),
                                     change(2, "byte40", 4, 5), change(81, "experience", 520, 500)});

    const auto dry = run({"--json", "--dry-run", "give-xp", save_});
    EXPECT_EQ(dry.status, 0) << dry.err;
    ASSERT_EQ(dry.objects.size(), 1u) << dry.out;
    EXPECT_EQ(dry.objects[0], changes(save_, listed, false, nullptr)) << dry.objects[0].dump();
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"GAME.SV1"});

    const auto real = run({"--json", "give-xp", save_});
    EXPECT_EQ(real.status, 0) << real.err;
    ASSERT_EQ(real.objects.size(), 1u) << real.out;
    EXPECT_EQ(real.objects[0], changes(save_, listed, true, backup_)) << real.objects[0].dump();

    const auto diff = run({"--json", "diff", save_});
    EXPECT_EQ(diff.status, 0) << diff.err;
    ASSERT_EQ(diff.objects.size(), 1u) << diff.out;
    EXPECT_EQ(diff.objects[0],
              (json{{"save", save_}, {"changes", listed}, {"otherBytes", 0}, {"written", false}, {"backup", backup_}}))
        << diff.objects[0].dump();

    // The same in words: a change stored anew is no "No changes needed".
    const auto words = run({"diff", save_});
    const std::string unit2 = save_ + ": slot 2 (88mm FlaK \\xe4) ";
    EXPECT_EQ(words.out, save_ + ": slot 1 (Pz IIIJ) experience 237 -> 500\n" + unit2 + "byte39 100 -> 0\n" + unit2 +
                             "byte40 4 -> 5\n" + save_ + ": slot 81 (Wespe\\x1b[31m) experience 520 -> 500\n");
}

TEST_F(pgsaveJsonTest, setAndRestoreListTheirChangesWithTheirValues) {
    const auto set = run({"--json", "set", save_, "turn=1", "prestige=2000", "1.fuel=full", "81.ammo=0"});
    EXPECT_EQ(set.status, 0) << set.err;
    ASSERT_EQ(set.objects.size(), 1u) << set.out;
    const json setChanges =
        json::array({change(1, "fuel", 19, 21), change(81, "ammo", 5, 0), change(std::nullopt, "prestige", 1234, 2000),
                     change(std::nullopt, "turn", 4, 1)});
    EXPECT_EQ(set.objects[0], changes(save_, setChanges, true, backup_)) << set.objects[0].dump();

    const auto same = run({"--json", "set", save_, "prestige=2000"});
    ASSERT_EQ(same.objects.size(), 1u) << same.out;
    EXPECT_EQ(same.objects[0], changes(save_, json::array(), false, nullptr)) << same.objects[0].dump();

    const json back = json::array({change(1, "fuel", 21, 19), change(81, "ammo", 0, 5),
                                   change(std::nullopt, "prestige", 2000, 1234), change(std::nullopt, "turn", 1, 4)});
    // A restore counts the bytes outside the fields, as diff does.
    const auto restoreChanges = [&](bool written) {
        return json{{"save", save_}, {"changes", back}, {"otherBytes", 0}, {"written", written}, {"backup", backup_}};
    };
    const auto dry = run({"--json", "--dry-run", "restore", save_});
    ASSERT_EQ(dry.objects.size(), 1u) << dry.out;
    EXPECT_EQ(dry.objects[0], restoreChanges(false)) << dry.objects[0].dump();
    const auto restored = run({"--json", "restore", save_});
    ASSERT_EQ(restored.objects.size(), 1u) << restored.out;
    EXPECT_EQ(restored.objects[0], restoreChanges(true)) << restored.objects[0].dump();
    EXPECT_EQ(folder_.read("GAME.SV1"), original_.bytes());
}

// A save that fails is an object too, the others are done all the same; a
// name in no encoding or with control bytes comes back as valid JSON.
TEST_F(pgsaveJsonTest, aFailedSaveIsAnObjectWithItsPathAsGiven) {
    const std::string missing = folder_.at("MISSING.SV1");
    const auto both = run({"--json", "refuel", missing, save_});
    EXPECT_EQ(both.status, 1);
    ASSERT_EQ(both.objects.size(), 2u) << both.out;
    EXPECT_EQ(both.objects[0]["save"], missing);
    EXPECT_EQ(both.objects[0]["error"].get<std::string>().rfind("cannot open saved game: ", 0), 0u)
        << both.objects[0].dump();
    EXPECT_EQ(both.objects[0].size(), 2u);
    EXPECT_EQ(both.objects[1]["written"], true);

    const std::string odd = folder_.at("GAME\x01\"\xff\\.SV2");
    const auto oddOutcome = run({"--json", "info", odd});
    ASSERT_EQ(oddOutcome.objects.size(), 1u) << oddOutcome.out;
    EXPECT_EQ(oddOutcome.objects[0]["save"], folder_.at("GAME\x01\"\xEF\xBF\xBD\\.SV2"));

    const auto refused = run({"--json", "set", save_, "3.fuel=0"});
    EXPECT_EQ(refused.status, 1);
    ASSERT_EQ(refused.objects.size(), 1u) << refused.out;
    EXPECT_EQ(refused.objects[0],
              (json{{"save", save_},
                    {"error",
                     "3.fuel=0: the unit in slot 3 is destroyed; fuel is set on active units only (revive "
                     "brings it back)"}}));
}

// A restore of a save that is its backup already writes nothing and says so.
TEST_F(pgsaveJsonTest, aRestoreOfASaveThatIsItsBackupWritesNothing) {
    ASSERT_EQ(run({"give-xp", save_}).status, 0);
    ASSERT_EQ(run({"restore", save_}).status, 0);
    const auto again = run({"--json", "restore", save_});
    EXPECT_EQ(again.status, 0) << again.err;
    ASSERT_EQ(again.objects.size(), 1u) << again.out;
    EXPECT_EQ(
        again.objects[0],
        (json{{"save", save_}, {"changes", json::array()}, {"otherBytes", 0}, {"written", false}, {"backup", backup_}}))
        << again.objects[0].dump();
}

}  // namespace
}  // namespace vorlitane
