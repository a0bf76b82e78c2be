/*
 * Checks the text lines that describe how two save images differ. Each test builds a save, copies
 * the builder and alters the copy; the fixture passes both images through listChanges and the
 * resulting list through changeLines, with names looked up in game data held in memory. The order
 * of the lines is compared as well as their wording.
 */
#include "report/change_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/save_builder.h"
#include "support/upgrade_files.h"

namespace vorlitane {
namespace {

using namespace testing::upgrade;

constexpr testing::scenarioBytes limits{.primarySlots = 10, .secondarySlots = 5, .turnLimit = 12};

class changeLinesTest : public ::testing::Test {
protected:
    changeLinesTest() : files_(testing::makeUpgradeGameFiles(limits)), data_(files_) {}

    std::vector<std::string> lines(const testing::saveBuilder& before, const testing::saveBuilder& after) {
        const auto list = listChanges(before.bytes(), after.bytes(), data_);
        // A fatal assertion cannot be used in a function that returns a value, so a failed listing
        // is recorded here and an empty list goes back to the caller.
        EXPECT_TRUE(list.ok()) << list.err().text();
        return list ? changeLines("GAME.SV1", *list, data_) : std::vector<std::string>{};
    }

    // Must stay declared before data_, which is constructed from it: members are initialised in
    // the order of their declaration.
    memoryFileSet files_;
    gameData data_;
};

TEST_F(changeLinesTest, typesAndTransportsNameOldAndNew) {
    testing::saveBuilder before;
    before.turnsLeft(6).unitAt(1, {.typeID = pak36, .transportID = opel, .fuel = 50});
    testing::saveBuilder given = before;
    given.unitAt(1, {.typeID = pak36, .transportID = halftrack, .fuel = 45});
    testing::saveBuilder changed = before;
    changed.unitAt(1, {.typeID = marder, .transportID = 0, .fuel = 35});

    // The fuel line carries the name of the type after the change, Marder here and PaK 36 in the
    // opposite direction below. A transport id of 0 reads as none on either side.
    EXPECT_EQ(lines(before, changed), (std::vector<std::string>{"GAME.SV1: slot 1: type 31 PaK 36 -> 32 Marder",
                                                                "GAME.SV1: slot 1: transport 52 Opel 6700 -> none",
                                                                "GAME.SV1: slot 1 (Marder) fuel 50 -> 35"}));
    EXPECT_EQ(lines(changed, given), (std::vector<std::string>{"GAME.SV1: slot 1: type 32 Marder -> 31 PaK 36",
                                                               "GAME.SV1: slot 1: transport none -> 53 SdKfz 251",
                                                               "GAME.SV1: slot 1 (PaK 36) fuel 35 -> 45"}));
}

// A slot listed in one image only holds the builder's filling in the other:
// numbers no database names.
TEST_F(changeLinesTest, aSlotListedOnOneSideOnlyIsNamedWhereTheDatabaseCan) {
    testing::saveBuilder withoutUnit;
    withoutUnit.turnsLeft(6).unitAt(1, {.typeID = panzerII});
    testing::saveBuilder withUnit = withoutUnit;
    withUnit.unitAt(2, {.typeID = panzerIV, .transportID = opel, .strength = 10});
    // Bytes 21 and 22 hold the type, low byte first, so FF 7F reads as 32767, which has no name;
    // zeros in 23 and 24 mean no transport. withUnit was copied earlier and keeps its own values.
    withoutUnit.recordByte(2, 21, 0xFF).recordByte(2, 22, 0x7F).recordByte(2, 23, 0).recordByte(2, 24, 0);

    const auto shown = lines(withUnit, withoutUnit);

    // Further filling bytes may differ and add lines of their own, so just the first three are
    // fixed.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "GAME.SV1: slot 2: type 12 Pz IV -> 32767 ?");
    EXPECT_EQ(shown[1], "GAME.SV1: slot 2: transport 52 Opel 6700 -> none");
    // Byte 31 of the record is the strength; the expected number is read from the image, so it
    // follows whatever filling the builder uses.
    EXPECT_EQ(shown[2], "GAME.SV1: slot 2 (?) strength 10 -> " +
                            std::to_string(withoutUnit.bytes()[withoutUnit.recordOffset(2) + 31]));
}

}  // namespace
}  // namespace vorlitane
