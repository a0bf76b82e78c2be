// Equipment changes through assignFields, the one path of both front ends:
// a table per rule, each case checking every byte of the save.
#include "edit/equipment_change.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "edit/change_list.h"
#include "edit/field_assignments.h"
#include "edit/restore_backup.h"
#include "savegame/save_layout.h"
#include "support/save_builder.h"
#include "support/upgrade_files.h"

namespace vorlitane {
namespace {

using namespace testing::upgrade;
using testing::saveBuilder;

// The fixture's game files are built from these limits. Slot 11 counts as outside the scenario
// because there are only ten primary slots, so the refusal case for that slot depends on this
// number.
constexpr testing::scenarioBytes limits{.primarySlots = 10, .secondarySlots = 5, .turnLimit = 12};

// What a unit's changed bytes hold afterwards.
struct unitAfter {
    // The values are absolute, not differences, and runCases writes all of them into the expected
    // record. A field that should stay the same must therefore be repeated, as fuel 35 and
    // ammunition 8 are for the Pz II that becomes a 38(t).
    std::int64_t slot;
    std::uint16_t typeID;
    std::uint16_t transportID;
    std::uint8_t fuel;
    std::uint8_t ammunition;
};

struct changeCase {
    std::string name;
    std::vector<fieldAssignment> assignments;
    // A case that writes {} here does not get this default: an explicit {} gives the enum's zero
    // value. The "not asked" case, which expects prestige to stay at 1000, relies on that value
    // meaning no payment.
    equipmentPayment payment = equipmentPayment::none;
    std::uint16_t prestige = 1000;
    std::vector<unitAfter> expected;                            // every unit the case may change
    std::optional<std::uint16_t> prestigeAfter = std::nullopt;  // none: as it was
    // With any text here the case must be refused, and runCases then looks at neither `expected`
    // nor `prestigeAfter`.
    std::vector<std::string> refusal = {};                      // parts of the error; empty: accepted
};

// The first member is the assignment as a user would type it. Errors quote it, so equipment(4,
// panzerIV) gives "4.equipment=12", which the destroyed-unit case looks for.
fieldAssignment equipment(std::int64_t slot, std::int64_t type) {
    return {std::to_string(slot) + ".equipment=" + std::to_string(type), slot, assignedField::equipment, type};
}
fieldAssignment transport(std::int64_t slot, std::int64_t type) {
    return {std::to_string(slot) + ".transport=" + std::to_string(type), slot, assignedField::transport, type};
}
// No value stands for "full": unitValue(1, assignedField::fuel, {}) is written as "1.fuel=full"
// and leaves the number to be worked out from the unit's equipment.
fieldAssignment unitValue(std::int64_t slot, assignedField field, std::optional<std::int64_t> value) {
    return {std::to_string(slot) + "." + std::string(fieldName(field)) + "=" +
                (value ? std::to_string(*value) : std::string("full")),
            slot, field, value};
}

class equipmentChangeTest : public ::testing::Test {
protected:
    // The game data is read from files_, so files_ has to be built first. Members are built in the
    // order of their declaration, not of this list, so files_ must stay declared above data_.
    equipmentChangeTest() : files_(testing::makeUpgradeGameFiles(limits)), data_(files_) {}

    // Slot 1 a worn Pz II, slot 2 rifles in an Opel, slot 3 a PaK in an Opel,
    // slot 4 a destroyed Pz II, slot 5 of a class unknown, slot 6 a Pz IV
    // with more fuel and ammunition than it holds and a truck, slot 81 a tank
    // that no case changes; slot 11 lies outside the scenario.
    static saveBuilder baseSave(std::uint16_t prestige) {
        // Each call builds a new save, so no case sees what another one changed. Only the prestige
        // differs between cases, which lets the payment cases choose exactly how much there is to
        // spend.
        saveBuilder save;
        save.turnsLeft(6).prestige(prestige);
        // Strength 7 and the experience bytes 50 and 1 are neither empty nor full, so an equipment
        // change that reset or healed the unit would show up in the byte comparison.
        save.unitAt(1, {.typeID = panzerII,
                        .strength = 7,
                        .fuel = 35,
                        .ammunition = 8,
                        .experienceLow = 50,
                        .experienceHundreds = 1});
        save.unitAt(2, {.typeID = rifles, .transportID = opel, .strength = 12, .fuel = 50, .ammunition = 5});
        // The 50 fuel is more than a half-track (45) or a Marder (35) holds, so changing either
        // the transport or the gun must visibly lower it.
        save.unitAt(3, {.typeID = pak36, .transportID = opel, .strength = 10, .fuel = 50, .ammunition = 7});
        // Strength 0 is what makes this unit destroyed; its type is still a valid one, so a
        // refusal cannot come from the class rule.
        save.unitAt(4, {.typeID = panzerII, .strength = 0, .fuel = 3, .ammunition = 1});
        save.unitAt(5, {.typeID = unknownOwn, .strength = 10, .fuel = 20, .ammunition = 2});
        save.unitAt(6, {.typeID = panzerIV, .transportID = opel, .strength = 10, .fuel = 44, .ammunition = 9});
        save.unitAt(81, {.typeID = panzerIV, .strength = 10, .fuel = 30, .ammunition = 6});
        // The unit has strength and a known type, so only the slot number can be the reason for a
        // refusal.
        save.unitAt(11, {.typeID = panzerII, .strength = 4});
        return save;
    }

    // For each case, builds the save, runs assignFields and compares the result with a copy of the
    // original in which only the listed bytes were replaced. A failed ASSERT leaves this function
    // and skips the rest of the table; the trace names the case that stopped it.
    void runCases(const std::vector<changeCase>& cases) {
        for (const changeCase& test : cases) {
            SCOPED_TRACE(test.name);
            const saveBuilder save = baseSave(test.prestige);
            const std::vector<std::uint8_t> before = save.bytes();
            const auto edited = assignFields(before, test.assignments, data_, test.payment);
            // Checked before the branch on refusal, so it holds for accepted and refused edits
            // alike.
            EXPECT_EQ(save.bytes(), before) << "the input changed";
            if (!test.refusal.empty()) {
                ASSERT_FALSE(edited.ok());
                // Every part must occur somewhere in the error, in any order. The parts fix the
                // facts a user needs, such as type, class and rule, without tying the test to the
                // full sentence.
                for (const std::string& part : test.refusal) {
                    EXPECT_NE(edited.err().text().find(part), std::string::npos) << edited.err().text();
                }
                continue;
            }
            ASSERT_TRUE(edited.ok()) << edited.err().text();
            // Starting from the original bytes means that a unit a case does not list, such as the
            // tank in slot 81, must come out untouched.
            std::vector<std::uint8_t> expected = before;
            for (const unitAfter& unit : test.expected) {
                const std::size_t record = save.recordOffset(unit.slot);
                // Type and transport are 16-bit numbers stored low byte first, so each takes two
                // bytes of the record.
                expected[record + layout::typeIdByte] = unit.typeID & 0xFF;
                expected[record + layout::typeIdByte + 1] = unit.typeID >> 8;
                expected[record + layout::transportIdByte] = unit.transportID & 0xFF;
                expected[record + layout::transportIdByte + 1] = unit.transportID >> 8;
                expected[record + layout::fuelByte] = unit.fuel;
                expected[record + layout::ammunitionByte] = unit.ammunition;
            }
            const std::uint16_t prestige = test.prestigeAfter.value_or(test.prestige);
            // Prestige has no fixed place: its offset is worked out from the length of the save.
            // It is also stored low byte first, so 880 becomes 112 and 3 (3 * 256 + 112).
            expected[layout::prestigeOffset(before.size())] = prestige & 0xFF;
            expected[layout::prestigeOffset(before.size()) + 1] = prestige >> 8;
            // Strength, experience and every other byte stay as they were.
            for (std::size_t offset = 0; offset < before.size(); ++offset) {
                // Stops at the first differing byte, since one wrong offset could otherwise report
                // thousands of lines.
                ASSERT_EQ(edited->bytes[offset], expected[offset]) << "byte " << offset;
            }
            // The count must agree with the bytes: choosing the type a unit already has reports no
            // change, and a real change never reports zero. The exact count is not checked here.
            EXPECT_EQ(edited->changes > 0, edited->bytes != before);
        }
    }

    // Must stay above data_, which is constructed from it.
    memoryFileSet files_;
    gameData data_;
};

// An accepted change lowers fuel and ammunition to what the new type holds but never raises them.
// The Pz II with 35 and 8 drops to 30 and 6 as a Pz IV, yet keeps 35 and 8 as a 38(t). Even bytes
// above the limit stay as they are when the type does not change, as slot 6 shows.
TEST_F(equipmentChangeTest, changesWithinTheClassOnly) {
    // The members are given by position: name, assignments, payment, prestige, expected units,
    // prestige afterwards, refusal. Refused cases need the std::nullopt only to reach the last
    // place.
    runCases({
        {"a dearer tank: fuel and ammunition down to its full",
         {equipment(1, panzerIV)},
         {},
         1000,
         {{1, panzerIV, 0, 30, 6}}},
        {"a tank with more room: fuel and ammunition kept",
         {equipment(1, panzer38t)},
         {},
         1000,
         {{1, panzer38t, 0, 35, 8}}},
        {"the same type: nothing changes", {equipment(1, panzerII)}, {}, 1000, {}},
        {"the same type leaves odd bytes alone", {equipment(6, panzerIV)}, equipmentPayment::prestige, 1000, {}},
        {"another type puts them right", {equipment(6, panzer38t)}, {}, 1000, {{6, panzer38t, 0, 44, 9}}},
        {"infantry for a tank",
         {equipment(1, rifles)},
         {},
         1000,
         {},
         std::nullopt,
         {"1.equipment=21: slot 1: 11 Pz II (class 1, tank) cannot become 21 Rifles (class 0, infantry)",
          "within its class"}},
        {"a submarine for a tank",
         {equipment(1, uboat)},
         {},
         1000,
         {},
         std::nullopt,
         {"Pz II (class 1, tank)", "61 U-boat (class 11, submarine)", "within its class"}},
        {"a truck as a unit's own equipment",
         {equipment(2, opel)},
         {},
         1000,
         {},
         std::nullopt,
         {"21 Rifles (class 0, infantry)", "52 Opel 6700 (class 15, land transport)", "never a unit's own"}},
        {"a record without a name",
         {equipment(1, unnamed)},
         {},
         1000,
         {},
         std::nullopt,
         {"70 (no name) (class 1, tank)", "no usable equipment"}},
        {"a class byte outside 0 to 17",
         {equipment(1, oddClass)},
         {},
         1000,
         {},
         std::nullopt,
         {"71 Odd (class 40, no class of the game)", "no usable equipment"}},
        {"the unit's own class unknown",
         {equipment(5, panzerII)},
         {},
         1000,
         {},
         std::nullopt,
         {"74 Unknown (class 200, no class of the game)", "11 Pz II (class 1, tank)", "does not know"}},
        {"a type without a price", {equipment(1, freeTank)}, {}, 1000, {}, std::nullopt, {"72 Free Tank", "no price"}},
        {"an unknown movement type",
         {equipment(1, oddMover)},
         {},
         1000,
         {},
         std::nullopt,
         {"73 Odd Mover", "movement type 9"}},
        {"type 0", {equipment(1, 0)}, {}, 1000, {}, std::nullopt, {"slot 1: there is no equipment type 0", "1 to 424"}},
        {"type 425", {equipment(1, 425)}, {}, 1000, {}, std::nullopt, {"no equipment type 425"}},
        {"a destroyed unit",
         {equipment(4, panzerIV)},
         {},
         1000,
         {},
         std::nullopt,
         {"4.equipment=12: the unit in slot 4 is destroyed"}},
        {"a slot outside the scenario",
         {equipment(11, panzerIV)},
         {},
         1000,
         {},
         std::nullopt,
         {"slot 11 holds no current unit"}},
    });
}

// A unit that rides in a transport carries the transport's fuel in its own fuel byte. Rifles
// turned into pioneers keep the truck's 50 while their ammunition falls from 5 to 3; the PaK
// without its truck falls to 0; with a half-track it is cut from 50 to 45. When type and transport
// change together, the transport is judged against the new type.
TEST_F(equipmentChangeTest, keepsTakesGivesOrRefusesTheTransport) {
    runCases({
        {"infantry to infantry keeps its truck and the truck's fuel",
         {equipment(2, pioneers)},
         {},
         1000,
         {{2, pioneers, opel, 50, 3}}},
        {"a towed gun made tracked loses its truck", {equipment(3, marder)}, {}, 1000, {{3, marder, 0, 35, 7}}},
        {"a towed gun's truck taken away: no fuel of its own left", {transport(3, 0)}, {}, 1000, {{3, pak36, 0, 0, 7}}},
        {"a towed gun given a half-track: fuel down to the half-track's",
         {transport(3, halftrack)},
         {},
         1000,
         {{3, pak36, halftrack, 45, 7}}},
        {"infantry given a truck with a new type",
         {equipment(2, pioneers), transport(2, halftrack)},
         {},
         1000,
         {{2, pioneers, halftrack, 45, 3}}},
        {"a tank given a truck",
         {transport(1, opel)},
         {},
         1000,
         {},
         std::nullopt,
         {"1.transport=52: slot 1: 11 Pz II (class 1, tank) moves tracked", "leg or is towed"}},
        {"a truck for a gun made tracked",
         {equipment(3, marder), transport(3, opel)},
         {},
         1000,
         {},
         std::nullopt,
         {"3.equipment=32, 3.transport=52: slot 3: 32 Marder (class 3, anti-tank) moves tracked"}},
        {"an air transport as a unit's truck",
         {transport(2, ju52)},
         {},
         1000,
         {},
         std::nullopt,
         {"54 Ju 52 (class 16, air transport) is no land transport (class 15, land transport)"}},
        {"infantry as a transport", {transport(2, pioneers)}, {}, 1000, {}, std::nullopt, {"is no land transport"}},
        {"transport 425", {transport(2, 425)}, {}, 1000, {}, std::nullopt, {"no equipment type 425"}},
        {"a destroyed unit's transport", {transport(4, opel)}, {}, 1000, {}, std::nullopt, {"is destroyed"}},
    });
}

// The price is the new type's cost less the old one's, and not below zero for a cheaper type. Pz
// II to Pz IV is 240 - 120 = 120, and the pioneers add 48, so 1000 becomes 832. The pair 120 and
// 119 pins the limit: spending down to 0 is allowed, one point short is refused.
TEST_F(equipmentChangeTest, paysTheDifferenceOnlyWhenAskedAndNeverGivesBack) {
    constexpr auto pay = equipmentPayment::prestige;
    runCases({
        {"not asked", {equipment(1, panzerIV)}, {}, 1000, {{1, panzerIV, 0, 30, 6}}},
        {"paid: 240 - 120", {equipment(1, panzerIV)}, pay, 1000, {{1, panzerIV, 0, 30, 6}}, 880},
        {"a cheaper type costs nothing and gives nothing back",
         {equipment(1, panzer38t)},
         pay,
         1000,
         {{1, panzer38t, 0, 35, 8}}},
        {"two units pay together: 120 + 48",
         {equipment(1, panzerIV), equipment(2, pioneers)},
         pay,
         1000,
         {{1, panzerIV, 0, 30, 6}, {2, pioneers, opel, 50, 3}},
         832},
        {"exactly enough", {equipment(1, panzerIV)}, pay, 120, {{1, panzerIV, 0, 30, 6}}, 0},
        {"too little prestige",
         {equipment(1, panzerIV)},
         pay,
         119,
         {},
         std::nullopt,
         {"the equipment changes cost 120 prestige; the save holds 119"}},
        {"a transport is not paid for", {transport(3, halftrack)}, pay, 1000, {{3, pak36, halftrack, 45, 7}}},
        {"paying and setting prestige at once",
         {equipment(1, panzerIV), {"prestige=500", std::nullopt, assignedField::prestige, 500}},
         pay,
         1000,
         {},
         std::nullopt,
         {"prestige=500: prestige is set or paid, not both"}},
        {"setting prestige without paying",
         {equipment(1, panzerIV), {"prestige=500", std::nullopt, assignedField::prestige, 500}},
         {},
         1000,
         {{1, panzerIV, 0, 30, 6}},
         500},
    });
}

// Explicit values are applied after the equipment change, wherever they stand in the list:
// ammunition 2 comes first in its case and still survives. A value that is too high is refused
// rather than lowered, unlike the value a unit already carried.
TEST_F(equipmentChangeTest, fuelAndAmmoAreSetAgainstTheNewEquipment) {
    runCases({
        {"full after the change is the new type's",
         {equipment(1, panzer38t), unitValue(1, assignedField::fuel, {})},
         {},
         1000,
         {{1, panzer38t, 0, 60, 8}}},
        {"a value the old type held, above the new one's",
         {equipment(1, panzerIV), unitValue(1, assignedField::fuel, 35)},
         {},
         1000,
         {},
         std::nullopt,
         {"1.fuel=35: fuel must be 0 to 30 (full) for this unit"}},
        {"written after the change lowered it",
         {unitValue(1, assignedField::ammo, 2), equipment(1, panzerIV)},
         {},
         1000,
         {{1, panzerIV, 0, 30, 2}}},
        {"a carried unit's full fuel is its new truck's",
         {transport(3, halftrack), unitValue(3, assignedField::fuel, {})},
         {},
         1000,
         {{3, pak36, halftrack, 45, 7}}},
    });
}

// The change list names bytes 21 to 24 as the editor's own, so that a restore
// and a comparison with the backup count nothing else.
TEST_F(equipmentChangeTest, changeListNamesTypeAndTransport) {
    const auto before = baseSave(1000).bytes();
    // Slot 3 is deliberately given before slot 1; the change list below must still come out
    // ordered by slot.
    const std::vector<fieldAssignment> assignments{equipment(3, marder), equipment(1, panzerIV)};
    const auto edited = assignFields(before, assignments, data_, equipmentPayment::prestige);
    ASSERT_TRUE(edited.ok()) << edited.err().text();

    const auto list = listChanges(before, edited->bytes, data_);

    ASSERT_TRUE(list.ok()) << list.err().text();
    // Each entry holds the slot, the type after the change, the field, and the old and new value.
    // Fields that keep their value are left out, such as slot 3's ammunition of 7. Prestige comes
    // last, without a slot and with type 0; it ends at 1000 - 120 - 156 = 724, one price
    // difference for each unit.
    const std::vector<fieldChange> expected{
        {1, panzerIV, "type", panzerII, panzerIV},
        {1, panzerIV, "fuel", 35, 30},
        {1, panzerIV, "ammo", 8, 6},
        {3, marder, "type", pak36, marder},
        {3, marder, "transport", opel, 0},
        {3, marder, "fuel", 50, 35},
        {std::nullopt, 0, "prestige", 1000, 1000 - 120 - 156},
    };
    EXPECT_EQ(list->changes, expected);
    // No changed byte may be left over that the list cannot name.
    EXPECT_EQ(list->otherBytes, 0);
    // No value means that no sign of play was found: the edited save differs from its backup only
    // by what an edit can write.
    EXPECT_EQ(playSinceBackup(edited->bytes, before, data_), std::nullopt);
}

}  // namespace
}  // namespace vorlitane
