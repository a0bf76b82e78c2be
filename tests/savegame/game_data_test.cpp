/*
 * Exercises gameData over in-memory game files and over the program's own built-in ones. Most
 * tests take a complete file set from makeGameFiles, spoil or remove one file, and check the exact
 * error text that comes back. Equipment is loaded once and then kept by the object, while scenario
 * limits are asked for by number and come back as a value. The file set has to outlive the
 * gameData built on it, because reads go through that set when a load is requested.
 */
#include <gtest/gtest.h>

#include <string>

#include "savegame/game_data.h"
#include "support/save_builder.h"

namespace vorlitane {
namespace {

using testing::makeGameFiles;
using testing::makeScenarioFile;
using testing::scenarioBytes;

// Counts reads, so tests can tell whether the file set was consulted again.
class countingFileSet final : public fileSet {
public:
    explicit countingFileSet(memoryFileSet inner) : inner_(std::move(inner)) {}
    // Counts the call, then forwards it. The interface makes read const, so the counter has to be
    // mutable.
    result<std::span<const std::uint8_t>> read(std::string_view path) const override {
        ++reads;
        return inner_.read(path);
    }
    memoryFileSet inner_;
    mutable int reads = 0;
};

TEST(LoadEquipment, LoadsOnceAndThenAnswersWithoutReading) {
    countingFileSet files(makeGameFiles());
    gameData data(files);
    ASSERT_TRUE(data.loadEquipment().ok());
    EXPECT_EQ(data.equipmentData().size(), 21252u);
    EXPECT_EQ(data.equipmentTypeCount(), 425);
    // Taken after the first load instead of being written as a number, so the test does not depend
    // on how many reads one load needs.
    const int readsAfterFirstLoad = files.reads;
    ASSERT_TRUE(data.loadEquipment().ok());
    EXPECT_EQ(files.reads, readsAfterFirstLoad);
}

TEST(LoadEquipment, RefusesWrongSizesAndStaysEmptyUntilAGoodLoad) {
    for (const std::size_t size : {std::size_t{21251}, std::size_t{21253}, std::size_t{0}}) {
        SCOPED_TRACE(size);
        auto files = makeGameFiles();
        auto equipment = testing::makeEquipmentFile();
        // Shrinking cuts the end off and growing appends a zero byte, so 21251 and 21253 miss the
        // accepted 21252 by one on either side.
        equipment.resize(size);
        files.put("PANZEQUP.EQP", equipment);
        gameData data(files);
        auto loaded = data.loadEquipment();
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.err().text(), "unexpected equipment database size");
        EXPECT_TRUE(data.equipmentData().empty());
    }
}

TEST(LoadEquipment, PassesTheFileSetErrorOnUnchangedAndRetriesLater) {
    auto files = makeGameFiles();
    files.erase("PANZEQUP.EQP");
    gameData data(files);
    auto loaded = data.loadEquipment();
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.err().text(), missingBuiltinFile("PANZEQUP.EQP").text());
    EXPECT_TRUE(loaded.err().hasCode(errorCode::notFound));

    // The same gameData now succeeds, so a failed load is not remembered and the file set is
    // consulted again.
    files.put("PANZEQUP.EQP", testing::makeEquipmentFile());
    EXPECT_TRUE(data.loadEquipment().ok());
}

TEST(LoadScenario, ReadsTheFourLimitBytesOfTheNumberedFile) {
    auto files = makeGameFiles();
    // The two files sit at opposite ends of the accepted ranges: 80 and 1 primary slots, 0 and 92
    // secondary slots, 1 and 99 turns. Byte 20 has no refused value here, and 34 bytes is a
    // sufficient size where 33 is not.
    files.put("scenarios/GAME001.SCN",
              makeScenarioFile({.primarySlots = 80, .secondarySlots = 0, .byte20 = 200, .turnLimit = 1, .size = 34}));
    files.put("scenarios/GAME038.SCN",
              makeScenarioFile({.primarySlots = 1, .secondarySlots = 92, .byte20 = 0, .turnLimit = 99}));
    gameData data(files);

    auto first = data.loadScenario(1);
    ASSERT_TRUE(first.ok()) << first.err().text();
    EXPECT_EQ(*first, (scenarioLimits{1, 80, 0, 200, 1}));
    auto last = data.loadScenario(38);
    ASSERT_TRUE(last.ok()) << last.err().text();
    EXPECT_EQ(*last, (scenarioLimits{38, 1, 92, 0, 99}));
}

TEST(LoadScenario, RefusesNumbersOutsideTheGame) {
    gameData data(builtinFiles());
    // Both neighbours of the valid range 1 to 38, the largest value one byte can hold, and a
    // negative number.
    for (const std::int64_t number : {0, 39, 255, -1}) {
        auto limits = data.loadScenario(number);
        ASSERT_FALSE(limits.ok());
        EXPECT_EQ(limits.err().text(),
                  "scenario " + std::to_string(number) + " is not supported by the built-in original-game database");
    }
}

TEST(LoadScenario, WrapsAMissingDefinitionKeepingTheCause) {
    auto files = makeGameFiles();
    files.erase("scenarios/GAME017.SCN");
    gameData data(files);
    auto limits = data.loadScenario(17);
    ASSERT_FALSE(limits.ok());
    EXPECT_EQ(limits.err().text(),
              "cannot find scenario definition: " + missingBuiltinFile("scenarios/GAME017.SCN").text());
    // An assertion, because the next line dereferences the cause.
    ASSERT_NE(limits.err().cause(), nullptr);
    EXPECT_TRUE(limits.err().cause()->hasCode(errorCode::notFound));
}

TEST(LoadScenario, RefusesBadDefinitions) {
    struct badCase {
        const char* name;
        scenarioBytes bytes;
        std::string expected;
    };
    // Each case spoils one field and leaves the rest at their defaults. A 22-byte file does
    // contain bytes 18 to 21, yet it is refused for its size before any limit counts.
    const badCase cases[] = {
        {"33 bytes", {.size = 33}, "invalid scenario definition scenarios/GAME005.SCN"},
        {"22 bytes", {.size = 22}, "invalid scenario definition scenarios/GAME005.SCN"},
        {"byte 18 is 0", {.primarySlots = 0}, "invalid limits in scenario 5"},
        {"byte 18 is 81", {.primarySlots = 81}, "invalid limits in scenario 5"},
        {"byte 19 is 93", {.secondarySlots = 93}, "invalid limits in scenario 5"},
        {"byte 21 is 0", {.turnLimit = 0}, "invalid limits in scenario 5"},
        {"byte 21 is 100", {.turnLimit = 100}, "invalid limits in scenario 5"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        auto files = makeGameFiles();
        files.put("scenarios/GAME005.SCN", makeScenarioFile(bad.bytes));
        gameData data(files);
        auto limits = data.loadScenario(5);
        ASSERT_FALSE(limits.ok());
        EXPECT_EQ(limits.err().text(), bad.expected);
    }
}

TEST(BuiltinGameData, EveryScenarioAndTheEquipmentLoad) {
    ASSERT_TRUE(loadEquipment().ok());
    EXPECT_EQ(builtinGameData().equipmentTypeCount(), 425);
    // EXPECT inside the loop lets the remaining scenarios run after one fails.
    for (std::int64_t number = 1; number <= 38; ++number) {
        auto limits = loadScenario(number);
        EXPECT_TRUE(limits.ok()) << number << ": " << limits.err().text();
    }
}

}  // namespace
}  // namespace vorlitane
