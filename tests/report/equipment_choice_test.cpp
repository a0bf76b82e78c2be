/*
 * Checks which equipment a selection of units may change to, how that list sorts and what a change
 * costs. The fixture validates one save with six units, each picked to trigger a different rule,
 * and every test asks equipmentChoiceFor or choicePrice about some of their slots. Expected lists
 * hold just the types known by name, and expected prices are written as differences between the
 * new and the old type.
 */
#include "report/equipment_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/equipment_table.h"
#include "support/save_builder.h"
#include "support/upgrade_files.h"

namespace vorlitane {
namespace {

using namespace testing::upgrade;

constexpr testing::scenarioBytes limits{.primarySlots = 10, .secondarySlots = 5, .turnLimit = 12};

class equipmentChoiceTest : public ::testing::Test {
protected:
    equipmentChoiceTest() : files_(testing::makeUpgradeGameFiles(limits)), data_(files_) {
        testing::saveBuilder save;
        save.turnsLeft(6);
        // Slots 1 and 2 are tanks of different price, 3 is infantry, 4 is a destroyed tank because
        // its strength is 0, 5 is a transport listed as a unit, and 6 has a class without a name.
        // Slot 9 stays unlisted for the refusal test.
        save.unitAt(1, {.typeID = panzerII, .strength = 7});
        save.unitAt(2, {.typeID = panzer38t, .strength = 10});
        save.unitAt(3, {.typeID = rifles, .strength = 10});
        save.unitAt(4, {.typeID = panzer38t, .strength = 0});
        save.unitAt(5, {.typeID = opel, .strength = 10});
        save.unitAt(6, {.typeID = oddClass, .strength = 10});
        auto validated = validateSave(save.bytes(), data_);
        EXPECT_TRUE(validated.ok()) << validated.err().text();
        save_ = std::move(*validated);
    }

    // The ids of `types` among those this test named, in their order.
    static std::vector<std::int64_t> namedIds(const std::vector<equipmentType>& types) {
        std::vector<std::int64_t> ids;
        for (const equipmentType& type : types) {
            // Both ends of the id range count. Types outside it are dropped, so the expected lists
            // do not depend on what else the file set defines.
            if (type.id >= panzerII && type.id <= unknownOwn) {
                ids.push_back(type.id);
            }
        }
        return ids;
    }

    memoryFileSet files_;
    gameData data_;
    validatedSave save_;
};

TEST_F(equipmentChoiceTest, offersTheOneClassOfTheSelectionAndNothingTheRulesRefuse) {
    const std::vector<std::int64_t> tanks{1, 2};
    const auto choice = equipmentChoiceFor(save_, tanks, data_);

    ASSERT_TRUE(choice.ok()) << choice.err().text();
    EXPECT_EQ(choice->unitClass, 1);
    EXPECT_EQ(namedIds(choice->types), (std::vector<std::int64_t>{panzerII, panzerIV, panzer38t}));
    // Looks at the full list, including the types that namedIds leaves out.
    EXPECT_TRUE(std::all_of(choice->types.begin(), choice->types.end(),
                            [](const equipmentType& type) { return type.unitClass == 1 && type.price > 0; }));
}

TEST_F(equipmentChoiceTest, refusesInASentenceWhatTakesNoChoice) {
    // The order of the slots matters: classes are named as they are first met in the selection. In
    // {4, 3, 1} the destroyed tank in slot 4 is passed over, so infantry comes first; were it
    // counted, the sentence would begin with tank. Class 40 has no name and appears as its number.
    const struct {
        std::vector<std::int64_t> slots;
        std::string text;
    } cases[] = {
        {{}, "Select one or more units in the list first."},
        {{1, 3, 2},
         "The selected units are of different classes (tank and infantry). Equipment changes within a "
         "class: select units of one class."},
        {{4}, "All the selected units are destroyed; revive them before changing their equipment."},
        {{4, 3, 1},
         "The selected units are of different classes (infantry and tank). Equipment changes within a "
         "class: select units of one class."},
        {{9}, "Slot 9 holds no current unit of this scenario."},
        {{5}, "The selected units are of land transport, which takes no other equipment."},
        {{6}, "The selected units are of class 40, which takes no other equipment."},
    };
    for (const auto& test : cases) {
        const auto choice = equipmentChoiceFor(save_, test.slots, data_);
        ASSERT_FALSE(choice.ok());
        EXPECT_EQ(choice.err().text(), test.text);
    }
}

TEST_F(equipmentChoiceTest, sortsByTheColumnClickedEitherWay) {
    const std::vector<std::int64_t> tank{1};
    auto types = equipmentChoiceFor(save_, tank, data_)->types;
    const struct {
        std::size_t column;
        bool descending;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {columnName, false, {panzer38t, panzerII, panzerIV}}, {columnPrice, false, {panzer38t, panzerII, panzerIV}},
        {columnPrice, true, {panzerIV, panzerII, panzer38t}}, {columnFuel, false, {panzerIV, panzerII, panzer38t}},
        {columnId, true, {panzer38t, panzerIV, panzerII}},
    };
    for (const auto& test : cases) {
        // The same list is sorted again for each case, so every case starts from the order the
        // previous one left.
        sortEquipment(types, test.column, test.descending);
        EXPECT_EQ(namedIds(types), test.ids) << test.column << (test.descending ? " descending" : "");
    }
}

// The destroyed tank in slot 4 is left as it is, as the command leaves it:
// it neither refuses the choice nor adds to its price.
TEST_F(equipmentChoiceTest, aDestroyedUnitOfTheSelectionIsLeftOut) {
    const std::vector<std::int64_t> withDestroyed{4, 1};
    const auto choice = equipmentChoiceFor(save_, withDestroyed, data_);
    ASSERT_TRUE(choice.ok()) << choice.err().text();
    EXPECT_EQ(choice->unitClass, 1);
    // Slot 1 alone pays 240 - 120 = 120. If slot 4 counted, its 240 - 60 = 180 would raise the sum
    // to 300.
    EXPECT_EQ(choicePrice(save_, withDestroyed, equipmentTypeOf(data_, panzerIV), data_), 240 - 120);
}

TEST_F(equipmentChoiceTest, pricesEachUnitsDifferenceAndNoRefund) {
    const std::vector<std::int64_t> tanks{1, 2};
    EXPECT_EQ(choicePrice(save_, tanks, equipmentTypeOf(data_, panzerIV), data_), (240 - 120) + (240 - 60));
    // For slot 1 the cheaper type gives 60 - 120 = -60 and for slot 2, which already has it, 0;
    // the price expected is 0, not -60.
    EXPECT_EQ(choicePrice(save_, tanks, equipmentTypeOf(data_, panzer38t), data_), 0);
    EXPECT_EQ(payLabel(300), "Pay the price in prestige (300)");
}

}  // namespace
}  // namespace vorlitane
