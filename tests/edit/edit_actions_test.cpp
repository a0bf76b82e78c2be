/*
 * Runs the editing actions on small saves built in memory and compares the result with the input
 * plus a short list of expected byte changes, so a stray write elsewhere in the save fails the
 * test too. The fixture prepares game data with known fuel and ammunition values, saveWith builds
 * a save around one unit, and transform applies an action while checking that its input stays as
 * it was. Tables drive the single-unit and whole-save cases; separate tests cover counting across
 * slots, repeated runs and refusals. The change count goes by unit or field, not by byte.
 */
#include "edit/edit_actions.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "savegame/validate.h"
#include "support/save_builder.h"

namespace vorlitane {
namespace {

using testing::saveBuilder;
using testing::unitFields;
using byteValues = std::vector<std::pair<std::size_t, std::uint8_t>>;

// Equipment types with the values the cases need.
constexpr std::uint16_t tank = 3;       // full fuel 50, ammunition 9
constexpr std::uint16_t infantry = 20;  // full fuel 0, ammunition 7
constexpr std::uint16_t truck = 30;     // full fuel 40, ammunition 0

// Scenario limits of every test save: slots 1-10 and 81-85 are current.
constexpr testing::scenarioBytes limits{.primarySlots = 10, .secondarySlots = 5, .turnLimit = 12};
constexpr std::int64_t subjectSlot = 2;
constexpr std::int64_t skippedSlot = 11;  // occupied but not listed

class editActionsTest : public ::testing::Test {
protected:
    editActionsTest() : files_(gameFiles()), data_(files_) {}

    // Static because the constructor calls it to initialise files_, before the members of the
    // fixture exist.
    static memoryFileSet gameFiles() {
        auto files = testing::makeGameFiles(limits);
        auto equipment = testing::makeEquipmentFile();
        const auto setType = [&](std::uint16_t type, std::uint8_t fuel, std::uint8_t ammunition) {
            // Records follow a 2-byte head and are indexed by type, so the tank, type 3, starts at
            // 2 + 3 * equipmentRecordSize.
            const std::size_t record = 2 + std::size_t{type} * equipmentRecordSize;
            equipment[record + equipmentFuelByte] = fuel;
            equipment[record + equipmentAmmunitionByte] = ammunition;
        };
        setType(tank, 50, 9);
        setType(infantry, 0, 7);
        setType(truck, 40, 0);
        files.put("PANZEQUP.EQP", std::move(equipment));
        return files;
    }

    // A save whose one listed unit is `subject` in slot 2, beside a destroyed
    // record in a slot the scenario does not use, which no action may touch.
    static saveBuilder saveWith(const unitFields& subject) {
        saveBuilder save;
        // Five turns left of 12 make this turn 8, and 1234 differs from the 50000 that the
        // prestige action writes, so a whole-save change made by the wrong action shows in the
        // byte comparison.
        save.turnsLeft(5).prestige(1234).unitAt(subjectSlot, subject);
        // Strength 0 is what the revive action looks for. If it walked past slot 10 into this
        // record, the record would change and the comparison would fail.
        save.unitAt(skippedSlot, {.byte19 = 9, .strength = 0});
        return save;
    }

    // Runs the action, checks that the input is untouched, returns the result.
    result<editedSave> transform(const std::vector<std::uint8_t>& input, editAction action) {
        // The copy is taken before the call, because afterwards there would be nothing left to
        // compare the input with.
        const auto before = input;
        auto edited = transformSave(input, action, data_);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a function that returns a result.
        EXPECT_EQ(input, before) << "the input was written";
        return edited;
    }

    // Must stay declared before data_: members are initialised in declaration order, and data_ is
    // built from files_.
    memoryFileSet files_;
    gameData data_;
};

// One row of the single-unit table. The byte numbers count from the start of the unit's record:
// the rows use 31 for strength, 35 for fuel, 36 for ammunition, and 39 and 40 for the low part and
// the hundreds of experience.
struct unitCase {
    const char* name;
    editAction action;
    unitFields before;
    byteValues after;  // record bytes of the subject that the action changes
    // Counts units, not bytes: a refuel that sets both fuel and ammunition still expects 1.
    std::int64_t changes;
    // Last and defaulted, so that rows without extra bytes can leave it out. The first revive row
    // sets byte 43 to 66 here and does not list it in `after`, which demands that the revive keeps
    // it.
    byteValues alsoBefore = {};  // record bytes set before, beyond `before`
};

// Experience is the low byte plus 100 times the hundreds byte, and the healing target is 10 plus
// the full hundreds, at most 15. So 50 and 1 make 150 and a target of 11, a low byte of 150 alone
// also gives 11, and 700 would give 17 but stops at 15. Refuelling takes the full fuel of the
// unit's own type; if that is 0, the transport's; without a transport, 0. Rows with an empty
// `after` expect the save back unchanged and a count of 0.
const unitCase unitCases[] = {
    {"heal to experience: 150 experience heals 13 to 11",
     actionHealToExperience,
     {.strength = 13, .experienceLow = 50, .experienceHundreds = 1},
     {{31, 11}},
     1},
    {"heal to experience: 700 experience caps at 15",
     actionHealToExperience,
     {.strength = 5, .experienceHundreds = 7},
     {{31, 15}},
     1},
    {"heal to experience: 99 experience gives 10",
     actionHealToExperience,
     {.strength = 3, .experienceLow = 99},
     {{31, 10}},
     1},
    {"heal to experience: 499 experience gives 14",
     actionHealToExperience,
     {.strength = 10, .experienceLow = 99, .experienceHundreds = 4},
     {{31, 14}},
     1},
    {"heal to experience: 500 experience gives 15",
     actionHealToExperience,
     {.strength = 1, .experienceHundreds = 5},
     {{31, 15}},
     1},
    {"heal to experience: a low byte above 99 counts in full",
     actionHealToExperience,
     {.strength = 10, .experienceLow = 150},
     {{31, 11}},
     1},
    {"heal to experience: strength above the target is lowered",
     actionHealToExperience,
     {.strength = 15},
     {{31, 10}},
     1},
    {"heal to experience: a unit at its target counts nothing",
     actionHealToExperience,
     {.strength = 12, .experienceLow = 50, .experienceHundreds = 2},
     {},
     0},
    {"heal to experience: a destroyed unit stays destroyed",
     actionHealToExperience,
     {.strength = 0, .experienceHundreds = 3},
     {},
     0},

    {"heal to ten: 12 becomes 10", actionHealToTen, {.strength = 12}, {{31, 10}}, 1},
    {"heal to ten: 255 becomes 10", actionHealToTen, {.strength = 255}, {{31, 10}}, 1},
    {"heal to ten: 10 counts nothing", actionHealToTen, {.strength = 10}, {}, 0},
    {"heal to ten: a destroyed unit stays destroyed", actionHealToTen, {.strength = 0}, {}, 0},

    {"give experience: 520 becomes 500",
     actionGiveExperience,
     {.experienceLow = 20, .experienceHundreds = 5},
     {{39, 0}},
     1},
    {"give experience: 300 becomes 500", actionGiveExperience, {.experienceHundreds = 3}, {{40, 5}}, 1},
    {"give experience: 500 written as 100 + 4 hundreds is rewritten",
     actionGiveExperience,
     {.experienceLow = 100, .experienceHundreds = 4},
     {{39, 0}, {40, 5}},
     1},
    {"give experience: bytes 0 and 5 count nothing", actionGiveExperience, {.experienceHundreds = 5}, {}, 0},
    {"give experience: a destroyed unit is not touched",
     actionGiveExperience,
     {.strength = 0, .experienceLow = 7},
     {},
     0},

    {"refuel: no own fuel takes the transport's, ammunition from the own type",
     actionRefuelRearm,
     {.typeID = infantry, .transportID = truck, .fuel = 3, .ammunition = 1},
     {{35, 40}, {36, 7}},
     1},
    {"refuel: no own fuel and no transport sets fuel 0",
     actionRefuelRearm,
     {.typeID = infantry, .fuel = 5, .ammunition = 7},
     {{35, 0}},
     1},
    {"refuel: own fuel wins over the transport's",
     actionRefuelRearm,
     {.typeID = tank, .transportID = truck},
     {{35, 50}, {36, 9}},
     1},
    {"refuel: only the ammunition differs",
     actionRefuelRearm,
     {.typeID = tank, .fuel = 50, .ammunition = 2},
     {{36, 9}},
     1},
    {"refuel: more than full is set back to full",
     actionRefuelRearm,
     {.typeID = tank, .fuel = 99, .ammunition = 9},
     {{35, 50}},
     1},
    {"refuel: a full unit counts nothing", actionRefuelRearm, {.typeID = tank, .fuel = 50, .ammunition = 9}, {}, 0},
    {"refuel: a destroyed unit is not touched", actionRefuelRearm, {.typeID = tank, .strength = 0}, {}, 0},

    {"revive: a destroyed unit comes back with strength 10",
     actionReviveDestroyed,
     {.strength = 0},
     {{31, 10}, {41, 0}, {42, 1}, {44, 1}},
     1,
     {{41, 77}, {42, 0}, {43, 66}, {44, 0}}},
    {"revive: counts a destroyed unit whose other bytes already fit",
     actionReviveDestroyed,
     {.strength = 0},
     {{31, 10}},
     1,
     {{41, 0}, {42, 1}, {44, 1}}},
    {"revive: an active unit is left alone", actionReviveDestroyed, {.strength = 4}, {}, 0},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// unitCase. Without it a failure would print the row as raw bytes.
void PrintTo(const unitCase& c, std::ostream* out) { *out << c.name; }

// Joins the fixture with the parameter interface that supplies GetParam. GoogleTest builds a new
// fixture object per row, so rows share no game data.
class unitActionTest : public editActionsTest, public ::testing::WithParamInterface<unitCase> {};

TEST_P(unitActionTest, setsTheTargetBytesAndCountsChangedUnits) {
    const unitCase& c = GetParam();
    auto input = saveWith(c.before);
    // Applied after the unit is placed, so these values win over what saveWith wrote to the
    // record.
    for (const auto& [byte, value] : c.alsoBefore) {
        input.recordByte(subjectSlot, byte, value);
    }
    // Taken after the extra bytes are set: a byte missing from `after` must keep its prepared
    // value.
    auto expected = input.bytes();
    for (const auto& [byte, value] : c.after) {
        // The row's byte number is relative to the record; recordOffset turns it into a position
        // in the file.
        expected[input.recordOffset(subjectSlot) + byte] = value;
    }

    auto edited = transform(input.bytes(), c.action);

    ASSERT_TRUE(edited.ok()) << edited.err().text();
    EXPECT_EQ(edited->changes, c.changes);
    EXPECT_EQ(edited->bytes, expected);  // nothing else of the save changed
}

// GoogleTest accepts only letters, digits and underscores in parameter names, and they must be
// unique. "heal to ten: 12 becomes 10" turns into "heal_to_ten__12_becomes_10", so two rows must
// differ in more than punctuation.
INSTANTIATE_TEST_SUITE_P(cases, unitActionTest, ::testing::ValuesIn(unitCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p) {
        const bool keep = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
        name += keep ? *p : '_';
    }
    return name;
});

struct wholeSaveCase {
    const char* name;
    editAction action;
    std::uint16_t prestige;
    std::uint8_t turnsLeft;
    // A position of 1 would be the last byte of the file.
    byteValues after;  // file positions counted from the end, and their new values
    std::int64_t changes;
};

TEST_F(editActionsTest, wholeSaveActionsWriteOneFieldAndNoUnit) {
    // Prestige 50000 is 0xC350, stored low byte first: 0x50 at 3751 from the end and 0xC3 at 3750.
    // The two rows with one wrong byte catch a comparison that looks at just half of the field.
    // The turn field counts turns left, so the first turn of 12 is the value 12, and 0 means the
    // last turn is over.
    const wholeSaveCase cases[] = {
        {"prestige below the target", actionSetPrestige, 49999, 5, {{3751, 0x50}, {3750, 0xC3}}, 1},
        {"prestige above the target", actionSetPrestige, 65535, 5, {{3751, 0x50}, {3750, 0xC3}}, 1},
        {"prestige with only the high byte wrong", actionSetPrestige, 0x0050, 5, {{3750, 0xC3}}, 1},
        {"prestige with only the low byte wrong", actionSetPrestige, 0xC300, 5, {{3751, 0x50}}, 1},
        {"prestige already 50000", actionSetPrestige, 50000, 5, {}, 0},
        {"turn 8 of 12", actionResetTurn, 1234, 5, {{4134, 12}}, 1},
        {"past the last turn", actionResetTurn, 1234, 0, {{4134, 12}}, 1},
        {"already the first turn", actionResetTurn, 1234, 12, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A damaged, a destroyed and a low-fuel unit: none of them is the
        // business of these two actions.
        auto input = saveWith({.strength = 3, .fuel = 1});
        // Replaces the prestige and turn counter that saveWith set, and adds a destroyed unit in
        // the second range of slots.
        input.unitAt(81, {.strength = 0}).prestige(c.prestige).turnsLeft(c.turnsLeft);
        auto expected = input.bytes();
        for (const auto& [fromEnd, value] : c.after) {
            expected[expected.size() - fromEnd] = value;
        }

        auto edited = transform(input.bytes(), c.action);

        ASSERT_TRUE(edited.ok()) << edited.err().text();
        EXPECT_EQ(edited->changes, c.changes);
        EXPECT_EQ(edited->bytes, expected);
    }
}

// Reads the edited save back through validateSave, so it checks what the counter means and not
// just its byte: 2 turns left of 12 is turn 11 before the action and turn 1 after it.
TEST_F(editActionsTest, resetTurnMakesTheCurrentTurnOne) {
    auto input = saveWith({}).turnsLeft(2);
    auto edited = transform(input.bytes(), actionResetTurn);
    ASSERT_TRUE(edited.ok()) << edited.err().text();
    auto summary = validateSave(edited->bytes, data_);
    ASSERT_TRUE(summary.ok()) << summary.err().text();
    EXPECT_EQ(summary->summary.currentTurn, 1);
}

TEST_F(editActionsTest, reviveCountsEveryDestroyedListedUnitAndOnlyThose) {
    saveBuilder input;
    input.turnsLeft(5);
    for (std::int64_t slot : {1, 3, 5, 82, 84}) {
        // The remainder plus 1 lies between 1 and 9, so none of these units counts as destroyed:
        // slot 82 gets 2, slot 84 gets 4.
        input.unitAt(slot, {.strength = static_cast<std::uint8_t>(slot % 9 + 1)});
    }
    // Slots 10 and 85 are the last of their ranges, and 11 and 86 below lie just past them, so a
    // loop that ends one slot early or late fails here.
    for (std::int64_t slot : {2, 10, 85}) {
        input.unitAt(slot, {.strength = 0});
    }
    // Destroyed too, but in slots the scenario does not use: never listed.
    input.unitAt(skippedSlot, {.strength = 0}).unitAt(86, {.strength = 0});
    auto expected = input.bytes();
    for (std::int64_t slot : {2, 10, 85}) {
        const auto record = input.recordOffset(slot);
        expected[record + 31] = 10;
        expected[record + 41] = 0;
        expected[record + 42] = 1;
        expected[record + 44] = 1;
    }

    auto edited = transform(input.bytes(), actionReviveDestroyed);

    ASSERT_TRUE(edited.ok()) << edited.err().text();
    EXPECT_EQ(edited->changes, 3);
    EXPECT_EQ(edited->bytes, expected);
}

TEST_F(editActionsTest, perUnitActionsCountEachChangedUnitOnce) {
    saveBuilder input;
    input.turnsLeft(5)
        .unitAt(1, {.typeID = tank, .strength = 12, .fuel = 0, .ammunition = 0})
        .unitAt(2, {.typeID = tank, .strength = 10, .fuel = 50, .ammunition = 9})
        .unitAt(81, {.typeID = tank, .strength = 3, .fuel = 50, .ammunition = 1})
        .unitAt(85, {.typeID = tank, .strength = 0, .fuel = 0, .ammunition = 0});
    // Both healing actions change the units in slots 1 (12 to 10) and 81 (3 to 10); the one in
    // slot 2 is at 10 already. Experience goes to the three living units. Refuelling changes slot
    // 1 in two bytes and slot 81 in ammunition alone. The destroyed unit in slot 85 is in none of
    // the counts.
    const std::pair<editAction, std::int64_t> counts[] = {
        {actionHealToExperience, 2},
        {actionHealToTen, 2},
        {actionGiveExperience, 3},
        {actionRefuelRearm, 2},
    };
    for (const auto& [action, changes] : counts) {
        SCOPED_TRACE(action);
        auto edited = transform(input.bytes(), action);
        ASSERT_TRUE(edited.ok()) << edited.err().text();
        EXPECT_EQ(edited->changes, changes);
        // Running it again on its own output finds nothing more to do.
        auto again = transform(edited->bytes, action);
        ASSERT_TRUE(again.ok()) << again.err().text();
        EXPECT_EQ(again->changes, 0);
        EXPECT_EQ(again->bytes, edited->bytes);
    }
}

TEST_F(editActionsTest, aSaveThatFailsValidationIsRefusedWithTheValidationErrorForEveryAction) {
    const std::vector<std::uint8_t> invalidSaves[] = {
        saveBuilder(testing::smallestSaveSize - 197).bytes(),    // too short
        saveWith({}).turnsLeft(13).bytes(),                      // turn counter past the limit
        saveBuilder().turnsLeft(5).unitAt(skippedSlot).bytes(),  // no listed unit
    };
    for (const auto& input : invalidSaves) {
        // The expected text comes from the validator itself, so rewording its messages does not
        // break this test.
        const auto validation = validateSave(input, data_);
        ASSERT_FALSE(validation.ok());
        // 7 too: validation comes before the action is looked at.
        for (editAction action = actionSetPrestige; action <= 7; ++action) {
            SCOPED_TRACE(validation.err().text() + ", action " + std::to_string(action));
            auto edited = transform(input, action);
            ASSERT_FALSE(edited.ok());
            EXPECT_EQ(edited.err().text(), validation.err().text());
            // No cause means that the validation error is handed on as it is, not wrapped in
            // another one.
            EXPECT_EQ(edited.err().cause(), nullptr);
        }
    }
}

TEST_F(editActionsTest, anUnknownActionIsRefused) {
    // The save itself is valid, so the refusal can only come from the action number.
    const auto input = saveWith({.strength = 3}).bytes();
    for (editAction action : {7, -1, 100}) {
        auto edited = transform(input, action);
        ASSERT_FALSE(edited.ok());
        EXPECT_EQ(edited.err().text(), "unknown editing action " + std::to_string(action));
    }
}

}  // namespace
}  // namespace vorlitane
