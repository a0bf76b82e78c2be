/*
 * Checks validateSave on saves built in memory, against a small test game whose limits are known.
 * Each test starts from one valid save, changes a few fields and compares the summary, the unit
 * list or the exact error text. The checks have a fixed order that the error texts reveal:
 * equipment database, save size, scenario, turn counter, then the units by rising slot. The
 * fixture's gameData reads through the fixture's file set, so a test can replace a file before
 * validating.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "savegame/validate.h"
#include "support/save_builder.h"

namespace vorlitane {
namespace {

using testing::makeGameFiles;
using testing::saveBuilder;
using testing::scenarioBytes;
using testing::smallestSaveSize;
using testing::unitFields;

// Scenario 5 of the test game: slots 1-10 and 81-85 are current, 12 turns.
class ValidateSave : public ::testing::Test {
protected:
    // Must be declared before data, which is constructed from it; members are initialised in
    // declaration order.
    memoryFileSet files = makeGameFiles({.primarySlots = 10, .secondarySlots = 5, .byte20 = 7, .turnLimit = 12});
    gameData data{files};

    // Scenario 5 with 9 turns left and one unit in slot 1, whose defaults are strength 10, type 1
    // and no transport. Later calls on the builder override these values.
    static saveBuilder validSave(std::size_t length = smallestSaveSize) {
        saveBuilder save(length);
        save.scenario(5).turnsLeft(9).unitAt(1);
        return save;
    }
};

TEST_F(ValidateSave, SummarisesAndListsTheCurrentUnits) {
    auto save = validSave();
    // The added units cover the edges of both current ranges, 10, 81 and 85, and the largest
    // accepted values, type 424 and byte 20 of 24. Slots 11, 86 and 172 are occupied but not
    // current, so even their bad fields raise no error.
    save.unitAt(3, {.typeID = 424, .transportID = 424, .strength = 0, .experienceLow = 37, .experienceHundreds = 2})
        .unitAt(10, {.byte20 = 24, .strength = 7})
        .unitAt(81, {.typeID = 12, .transportID = 9, .strength = 15})
        .unitAt(85, {.strength = 0})
        .unitAt(11, {.byte19 = 9, .typeID = 0})  // just past the primary range: skipped, never tested
        .unitAt(86, {.byte20 = 0})
        .unitAt(172);
    auto result = validateSave(save.bytes(), data);
    ASSERT_TRUE(result.ok()) << result.err().text();

    // The current turn is 12 - 9 + 1 = 4. Slots 1, 10 and 81 are active, 3 and 85 are destroyed,
    // and three slots are skipped.
    EXPECT_EQ(result->summary, (saveSummary{5, 10, 5, 7, 12, 9, 4, 3, 2, 3}));
    ASSERT_EQ(result->units.size(), 5u);
    const unit& third = result->units[1];
    // Experience combines two bytes: 2 * 100 + 37 = 237.
    EXPECT_EQ(third, (unit{3, static_cast<std::int64_t>(save.recordOffset(3)), 0, 237, 424, 424}));
    std::vector<std::int64_t> slots;
    for (const unit& u : result->units) {
        slots.push_back(u.slot);
    }
    // Units are listed in rising slot order, with the gap between the two ranges closed up.
    EXPECT_EQ(slots, (std::vector<std::int64_t>{1, 3, 10, 81, 85}));
    EXPECT_EQ(result->units[3].typeID, 12);
    EXPECT_EQ(result->units[3].transportID, 9);
}

TEST_F(ValidateSave, ReadsPositionsFromTheEndOfLongerSaves) {
    auto save = validSave(200000);
    save.turnsLeft(12).unitAt(2, {.strength = 0});
    auto result = validateSave(save.bytes(), data);
    ASSERT_TRUE(result.ok()) << result.err().text();
    EXPECT_EQ(result->summary, (saveSummary{5, 10, 5, 7, 12, 12, 1, 1, 1, 0}));
    ASSERT_EQ(result->units.size(), 2u);
    // The first unit record starts 24005 bytes before the end, here at 175995, and each later slot
    // lies 98 bytes further on. A reader counting from the start of the file would miss both
    // units.
    EXPECT_EQ(result->units[0], (unit{1, 200000 - 24005, 10, 0, 1, 0}));
    EXPECT_EQ(result->units[1], (unit{2, 200000 - 24005 + 98, 0, 0, 1, 0}));
}

TEST_F(ValidateSave, TurnsLeftZeroMeansOnePastTheLimit) {
    auto save = validSave();
    // The current turn is the limit minus the turns left plus one, so 12 - 0 + 1 = 13. This is
    // accepted although it exceeds the limit.
    save.turnsLeft(0);
    auto result = validateSave(save.bytes(), data);
    ASSERT_TRUE(result.ok()) << result.err().text();
    EXPECT_EQ(result->summary.currentTurn, 13);
}

TEST_F(ValidateSave, AcceptsASaveWhoseCurrentUnitsAreAllDestroyed) {
    auto save = validSave();
    // Destroyed units still count as current, so the error for a save without current units does
    // not apply.
    save.unitAt(1, {.strength = 0});
    auto result = validateSave(save.bytes(), data);
    ASSERT_TRUE(result.ok()) << result.err().text();
    EXPECT_EQ(result->summary.activeUnits, 0);
    EXPECT_EQ(result->summary.destroyedUnits, 1);
}

TEST_F(ValidateSave, WithoutSecondarySlotsEveryOccupiedSecondarySlotIsSkipped) {
    memoryFileSet noSecondary = makeGameFiles({.primarySlots = 80, .secondarySlots = 0});
    gameData noSecondaryData(noSecondary);
    auto save = validSave();
    // Slots 1 and 80 are current. Slots 81 and 172, the first and last secondary slots, are only
    // counted as skipped, and type 0 in slot 172 is not refused.
    save.unitAt(80).unitAt(81).unitAt(172, {.typeID = 0});
    auto result = validateSave(save.bytes(), noSecondaryData);
    ASSERT_TRUE(result.ok()) << result.err().text();
    EXPECT_EQ(result->units.size(), 2u);
    EXPECT_EQ(result->summary.skippedSlots, 2);
}

TEST_F(ValidateSave, EmptySlotsAreNeverTestedOrCounted) {
    auto save = validSave();
    // Slot 2 is in the current range and breaks every unit rule, but its occupied byte is 0, so no
    // other field matters. Slot 20 shows that an empty slot outside the ranges does not count as
    // skipped either.
    save.unitAt(2, {.occupied = 0, .byte19 = 5, .byte20 = 0, .typeID = 0, .transportID = 999});
    save.unitAt(20, {.occupied = 0});
    auto result = validateSave(save.bytes(), data);
    ASSERT_TRUE(result.ok()) << result.err().text();
    EXPECT_EQ(result->units.size(), 1u);
    EXPECT_EQ(result->summary.skippedSlots, 0);
}

struct rejection {
    const char* name;
    // A function, so that each save is built when its case runs.
    std::function<std::vector<std::uint8_t>()> save;
    std::string error;
};

TEST_F(ValidateSave, RejectsEachFaultWithItsOwnError) {
    // Turns a change to the valid save into a function that builds the changed bytes. The inner
    // lambda copies change, because the reference parameter is gone by the time the case runs.
    auto modified = [](const std::function<void(saveBuilder&)>& change) {
        return [change] {
            saveBuilder save = validSave();
            change(save);
            return save.bytes();
        };
    };
    // Cases with two faults pin down which one is reported: the scenario number before the turn
    // counter, the byte rule before the type rule, and the lower slot before the higher. In the
    // high byte case, 0x0101 + 425 is 682, whose low byte is 170; reading that byte alone would
    // give a valid type and hide the fault.
    const rejection cases[] = {
        {"empty file", [] { return std::vector<std::uint8_t>(); },
         "file size does not match the original Panzer General save format"},
        {"24004 bytes", [] { return saveBuilder(24004).bytes(); },
         "file size does not match the original Panzer General save format"},
        {"24005 bytes", [] { return saveBuilder(24005).bytes(); }, "save file is too short"},
        {"24201 bytes", [] { return saveBuilder(24201).bytes(); }, "save file is too short"},
        {"scenario 0", modified([](saveBuilder& s) { s.scenario(0); }),
         "scenario 0 is not supported by the built-in original-game database"},
        {"scenario 39 with a bad turn counter too", modified([](saveBuilder& s) { s.scenario(39).turnsLeft(200); }),
         "scenario 39 is not supported by the built-in original-game database"},
        {"scenario 255", modified([](saveBuilder& s) { s.scenario(255); }),
         "scenario 255 is not supported by the built-in original-game database"},
        {"turns left one above the limit", modified([](saveBuilder& s) { s.turnsLeft(13); }),
         "invalid turn counter: 13 remaining (scenario limit 12)"},
        {"byte 19 set", modified([](saveBuilder& s) { s.unitAt(4, {.byte19 = 1}); }),
         "unrecognized unit data in slot 4"},
        {"byte 20 zero", modified([](saveBuilder& s) { s.unitAt(81, {.byte20 = 0}); }),
         "unrecognized unit data in slot 81"},
        {"byte 20 is 25", modified([](saveBuilder& s) { s.unitAt(85, {.byte20 = 25}); }),
         "unrecognized unit data in slot 85"},
        {"type 0", modified([](saveBuilder& s) { s.unitAt(10, {.typeID = 0}); }), "unknown equipment type in slot 10"},
        {"type 425", modified([](saveBuilder& s) { s.unitAt(10, {.typeID = 425}); }),
         "unknown equipment type in slot 10"},
        {"type above 255 in the high byte", modified([](saveBuilder& s) { s.unitAt(10, {.typeID = 0x0101 + 425}); }),
         "unknown equipment type in slot 10"},
        {"transport 425", modified([](saveBuilder& s) { s.unitAt(9, {.transportID = 425}); }),
         "unknown equipment type in slot 9"},
        {"byte rule before type rule", modified([](saveBuilder& s) { s.unitAt(6, {.byte20 = 30, .typeID = 0}); }),
         "unrecognized unit data in slot 6"},
        {"lowest bad slot decides",
         modified([](saveBuilder& s) { s.unitAt(2, {.typeID = 999}).unitAt(5, {.byte19 = 3}); }),
         "unknown equipment type in slot 2"},
        {"only non-current slots occupied",
         modified([](saveBuilder& s) { s.unitAt(1, {.occupied = 0}).unitAt(11).unitAt(86); }),
         "no current Axis units found in this save"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        const auto bytes = bad.save();
        // Kept for comparison after the call, since validation must leave its input as it was.
        const auto before = bytes;
        auto result = validateSave(bytes, data);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.err().text(), bad.error);
        EXPECT_EQ(bytes, before);
    }
}

TEST_F(ValidateSave, PassesGameDataErrorsOnUnchanged) {
    // Replacing the file after data was constructed still works, because the equipment is not read
    // until validateSave asks for it.
    files.put("PANZEQUP.EQP", std::vector<std::uint8_t>(100));
    auto badEquipment = validateSave(validSave().bytes(), data);
    ASSERT_FALSE(badEquipment.ok());
    EXPECT_EQ(badEquipment.err().text(), "unexpected equipment database size");

    memoryFileSet missingScenario = makeGameFiles();
    missingScenario.erase("scenarios/GAME005.SCN");
    // A separate gameData on a set with good equipment, so that validation gets as far as the
    // scenario file.
    gameData missingData(missingScenario);
    auto result = validateSave(validSave().bytes(), missingData);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.err().text(),
              "cannot find scenario definition: " + missingBuiltinFile("scenarios/GAME005.SCN").text());
}

// The database's first two bytes claim a count of their own; the length
// decides: (21252 - 2) / 50 = 425 types, whatever the field says.
TEST_F(ValidateSave, TakesTheEquipmentTypeCountFromTheDatabaseLength) {
    struct countCase {
        std::uint16_t countField;
        std::uint16_t typeID;
        bool accepted;
    };
    // Type 424 passes although the field claims 3, and 425 fails although it claims 1000, so the
    // field can neither narrow nor widen the range.
    const countCase cases[] = {
        {3, 424, true}, {3, 425, false}, {1000, 424, true}, {1000, 425, false}, {0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("count field " + std::to_string(c.countField) + ", type " + std::to_string(c.typeID));
        // Each case needs its own file set and gameData, because a gameData keeps the equipment it
        // loaded first.
        memoryFileSet claimed = makeGameFiles({.primarySlots = 10, .secondarySlots = 5, .byte20 = 7, .turnLimit = 12});
        auto equipment = testing::makeEquipmentFile();
        // Low byte first: 1000 is 0x03E8 and is stored as 0xE8, 0x03.
        equipment[0] = static_cast<std::uint8_t>(c.countField & 0xFF);
        equipment[1] = static_cast<std::uint8_t>(c.countField >> 8);
        claimed.put("PANZEQUP.EQP", equipment);
        gameData claimedData(claimed);
        saveBuilder save;
        save.scenario(5).turnsLeft(9).unitAt(1, {.typeID = c.typeID});

        auto result = validateSave(save.bytes(), claimedData);

        EXPECT_EQ(result.ok(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(result.err().text(), "unknown equipment type in slot 1");
        }
    }
}

// A broken database is named first, even when the save is too short as well.
TEST_F(ValidateSave, ReportsABrokenDatabaseBeforeTheSaveSize) {
    files.put("PANZEQUP.EQP", std::vector<std::uint8_t>(100));
    // With a good database the first two lengths would give the format error and the last the too
    // short error.
    for (const std::size_t length : {std::size_t{0}, std::size_t{24004}, smallestSaveSize - 1}) {
        SCOPED_TRACE(length);
        auto result = validateSave(std::vector<std::uint8_t>(length, 1), data);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.err().text(), "unexpected equipment database size");
    }
}

TEST_F(ValidateSave, ReadsTheScenarioDefinitionAfreshEachTime) {
    auto save = validSave();
    save.turnsLeft(12);
    ASSERT_TRUE(validateSave(save.bytes(), data).ok());
    // Only the scenario file changes, under the same gameData. The 12 turns left that just met the
    // limit of 12 are now one above 11, so the limits cannot have been kept from the first call.
    files.put("scenarios/GAME005.SCN", testing::makeScenarioFile({.turnLimit = 11}));
    auto result = validateSave(save.bytes(), data);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.err().text(), "invalid turn counter: 12 remaining (scenario limit 11)");
}

}  // namespace
}  // namespace vorlitane
