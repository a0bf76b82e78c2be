// On random valid saves, the change list of a dry run is exactly the byte
// difference that the real run then makes, and comparing the save with its
// backup afterwards lists the same changes.
#include "edit/change_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "edit/edit_file.h"
#include "edit/field_assignments.h"
#include "edit/restore_backup.h"
#include "savegame/save_layout.h"
#include "savegame/validate.h"
#include "support/fake_file_system.h"
#include "support/save_builder.h"

namespace vorlitane {
namespace {

using testing::fakeFileSystem;

const std::string savePath = "saves/GAME.SV1";
const std::string backupPath = "saves/GAME.SV1.bak";

// Both the game files and the random saves are made from these limits. If they differed, the
// generator could fill slots or turns that the game files do not allow.
constexpr testing::scenarioBytes limits{.primarySlots = 30, .secondarySlots = 20, .turnLimit = 40};

// The file positions a listed change stands for, told from the layout
// independently of the code under test.
std::vector<std::size_t> bytesOf(const fieldChange& change, std::size_t length) {
    // Prestige and the turn belong to the whole save and have no slot. Prestige takes two bytes,
    // the turn one, and their places depend on the length of the file.
    if (!change.slot) {
        if (change.field == "prestige") {
            return {layout::prestigeOffset(length), layout::prestigeOffset(length) + 1};
        }
        return {layout::turnsLeftOffset(length)};
    }
    const std::size_t record = layout::recordOffset(length, *change.slot);
    // A change of experience stands for two bytes, while "byte39" and "byte40" name one of them
    // each. at() throws for a name not in this table, so an unknown field cannot pass unnoticed.
    const std::map<std::string_view, std::vector<std::size_t>> fields{
        {"strength", {31}}, {"experience", {39, 40}}, {"byte39", {39}}, {"byte40", {40}}, {"fuel", {35}},
        {"ammo", {36}},     {"byte41", {41}},         {"byte42", {42}}, {"byte44", {44}},
    };
    std::vector<std::size_t> offsets;
    for (const std::size_t byte : fields.at(change.field)) {
        offsets.push_back(record + byte);
    }
    return offsets;
}

// The value a change names, read back from an image.
std::int64_t valueIn(const std::vector<std::uint8_t>& save, const fieldChange& change, std::int64_t turnLimit) {
    const auto offsets = bytesOf(change, save.size());
    // The file stores the turns left, not the turn: with a limit of 40, a stored 40 is turn 1 and
    // a stored 1 is turn 40.
    if (change.field == "turn") {
        return turnLimit - save[offsets[0]] + 1;
    }
    // Low byte first: 44 and 1 give 44 + 256 = 300.
    if (change.field == "prestige") {
        return save[offsets[0]] + 256 * save[offsets[1]];
    }
    // The second byte counts hundreds and the low byte may exceed 99, so one value has several
    // forms: 100 with 4 and 0 with 5 are both 500.
    if (change.field == "experience") {
        return save[offsets[0]] + 100 * save[offsets[1]];
    }
    return save[offsets[0]];
}

class changeListPropertyTest : public ::testing::Test {
protected:
    changeListPropertyTest() : gameFiles_(testing::makeGameFiles(limits)), data_(gameFiles_) {}

    std::vector<std::uint8_t> randomSave() {
        // The length varies because the positions of the records and of the other fields are
        // worked out from it.
        const std::size_t length = testing::smallestSaveSize + pick(0, 3000);
        testing::saveBuilder save(length, static_cast<std::uint32_t>(pick(1, 1 << 30)));
        save.turnsLeft(static_cast<std::uint8_t>(pick(0, limits.turnLimit)))
            .prestige(static_cast<std::uint16_t>(pick(0, 65535)));
        for (std::int64_t slot = 1; slot <= layout::slotCount; ++slot) {
            const bool current =
                slot <= limits.primarySlots || (slot > layout::primaryRangeSize && slot <= 80 + limits.secondarySlots);
            // About a third of the usable slots stay empty. The test of `current` comes first, so
            // unusable slots draw no random number.
            if (!current || pick(0, 2) == 0) {
                continue;
            }
            // Often an experience that the edits write in another form: 500
            // as 4 hundreds and 100, or a value stored past 99 in its low byte.
            const auto [low, hundreds] = pick(0, 3) != 0   ? std::pair(pick(0, 255), pick(0, 6))
                                         : pick(0, 1) == 0 ? std::pair<std::int64_t, std::int64_t>(100, 4)
                                                           : std::pair(pick(100, 255), pick(0, 3));
            // Besides the slots left empty, about a quarter of the units get strength 0, so that
            // revivals find destroyed units.
            save.unitAt(slot, {.typeID = static_cast<std::uint16_t>(pick(1, 424)),
                               .transportID = static_cast<std::uint16_t>(pick(0, 3) == 0 ? pick(1, 424) : 0),
                               .strength = static_cast<std::uint8_t>(pick(0, 3) == 0 ? 0 : pick(1, 20)),
                               .fuel = static_cast<std::uint8_t>(pick(0, 255)),
                               .ammunition = static_cast<std::uint8_t>(pick(0, 255)),
                               .experienceLow = static_cast<std::uint8_t>(low),
                               .experienceHundreds = static_cast<std::uint8_t>(hundreds)});
        }
        save.unitAt(1, {.typeID = 3, .strength = 5});  // never without a listed unit
        return save.bytes();
    }

    // One of the seven actions, an action limited to fitting slots, or a list
    // of assignments within their ranges.
    saveTransform randomTransform(const validatedSave& save) {
        // All random choices are made here, before a transform is returned, and the lambdas
        // capture them by value. The same transform runs twice, for the dry run and for the real
        // one, and has to do the same both times, after the locals of this function are gone.
        const int kind = static_cast<int>(pick(0, 2));
        if (kind == 0) {
            const editAction action = static_cast<editAction>(pick(0, editActionCount - 1));
            return [action](std::span<const std::uint8_t> bytes, gameData& data) {
                return transformSave(bytes, action, data);
            };
        }
        if (kind == 1) {
            const editAction action = static_cast<editAction>(pick(actionHealToExperience, actionReviveDestroyed));
            std::vector<std::int64_t> slots;
            for (const unit& listed : save.units) {
                // A revival gets only destroyed units and the other actions only living ones:
                // strength 0 fits when the action is the revival, strength 5 when it is not. Half
                // of the fitting slots are then taken, so the list can be empty.
                if ((listed.strength == 0) == (action == actionReviveDestroyed) && pick(0, 1) == 0) {
                    slots.push_back(listed.slot);
                }
            }
            return [action, slots](std::span<const std::uint8_t> bytes, gameData& data) {
                return transformSlots(bytes, action, slots, data);
            };
        }
        std::vector<fieldAssignment> assignments;
        std::set<std::pair<std::int64_t, int>> taken;
        for (const unit& listed : save.units) {
            if (listed.strength == 0) {
                continue;  // only a revival changes a destroyed unit
            }
            for (const assignedField field :
                 {assignedField::strength, assignedField::experience, assignedField::fuel, assignedField::ammo}) {
                if (pick(0, 3) != 0) {
                    continue;
                }
                std::optional<std::int64_t> value;
                switch (field) {
                case assignedField::strength:
                    value = pick(1, 15);
                    break;
                case assignedField::experience:
                    value = pick(0, 500);
                    break;
                default:
                    // Fuel and ammo come here. A value left unset asks for the full amount.
                    if (pick(0, 1) == 0) {
                        value = 0;  // or full
                    }
                }
                assignments.push_back({"generated", listed.slot, field, value});
            }
        }
        if (pick(0, 1) == 0) {
            // The assigned values stop at 50000, while a random save may already hold up to 65535.
            assignments.push_back({"prestige", std::nullopt, assignedField::prestige, pick(0, 50000)});
        }
        if (pick(0, 1) == 0) {
            assignments.push_back({"turn", std::nullopt, assignedField::turn, pick(1, limits.turnLimit)});
        }
        return [assignments](std::span<const std::uint8_t> bytes, gameData& data) {
            return assignFields(bytes, assignments, data);
        };
    }

    // Both ends are included. Each call advances the shared generator, so adding or removing one
    // changes all saves and transforms drawn after it.
    std::int64_t pick(std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
    }

    // data_ is built from gameFiles_, so gameFiles_ has to be declared first.
    memoryFileSet gameFiles_;
    gameData data_;
    // The fixed seed makes a failing round come back on the next run. Another standard library may
    // draw other numbers, as the distribution's algorithm is left to it.
    std::mt19937_64 random_{20261217};
};

TEST_F(changeListPropertyTest, aDryRunListsExactlyWhatTheRealRunChangesAndDiffListsItAgain) {
    int edited = 0;
    int restoredExperience = 0;  // changes listed by experience's bytes alone
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fakeFileSystem files;
        const auto original = randomSave();
        // Validation shows that the generator made a valid save, and it supplies the units from
        // which the transform picks its slots.
        const auto validated = validateSave(original, data_);
        ASSERT_TRUE(validated.ok()) << validated.err().text();
        files.putFile(savePath, original);
        const saveTransform transform = randomTransform(*validated);

        const auto dry = editSave(savePath, transform, editMode::dryRun, files, data_);
        ASSERT_TRUE(dry.ok()) << dry.err().text();
        EXPECT_FALSE(dry->written);
        // The save is still the only file, so the dry run left neither a backup nor a temporary
        // file.
        EXPECT_EQ(files.paths(), std::vector<std::string>{savePath});
        EXPECT_EQ(files.contents(savePath), original);
        const auto listed = listChanges(dry->before, dry->after, data_);
        ASSERT_TRUE(listed.ok()) << listed.err().text();
        EXPECT_EQ(listed->otherBytes, 0);

        // Same files, same transform: only the mode differs from the dry run.
        const auto real = editSave(savePath, transform, editMode::write, files, data_);
        ASSERT_TRUE(real.ok()) << real.err().text();
        EXPECT_EQ(real->changes, dry->changes);
        EXPECT_EQ(real->written, real->changes > 0);
        const auto now = *files.contents(savePath);

        // Every byte the real run changed is one of a listed change, and each
        // listed change holds its old value before and its new one after.
        std::set<std::size_t> differing;
        // One offset serves both images, which relies on an edit keeping the length of the save.
        for (std::size_t offset = 0; offset < now.size(); ++offset) {
            if (now[offset] != original[offset]) {
                differing.insert(offset);
            }
        }
        std::set<std::size_t> covered;
        for (const fieldChange& change : listed->changes) {
            for (const std::size_t offset : bytesOf(change, now.size())) {
                covered.insert(offset);
            }
            EXPECT_EQ(valueIn(original, change, limits.turnLimit), change.oldValue) << change.field;
            EXPECT_EQ(valueIn(now, change, limits.turnLimit), change.newValue) << change.field;
            // Rewriting 500 from one form into another changes bytes but not the value, so it
            // cannot be listed as "experience" and has to appear under its single bytes.
            EXPECT_NE(change.oldValue, change.newValue);
            // Counting byte40 alone keeps a rewrite that touches both bytes from counting twice.
            restoredExperience += change.field == "byte40" ? 1 : 0;
        }
        // Only inclusion is asked, not equality: prestige going from 300 to 301 covers two bytes
        // but changes one. std::includes needs sorted ranges, which the sets provide.
        EXPECT_TRUE(std::includes(covered.begin(), covered.end(), differing.begin(), differing.end()));
        // The opposite direction: a listed change must have at least one byte that really differs,
        // or the list would name something the run did not do.
        for (const fieldChange& change : listed->changes) {
            const auto offsets = bytesOf(change, now.size());
            EXPECT_TRUE(std::any_of(offsets.begin(), offsets.end(),
                                    [&](std::size_t offset) { return differing.count(offset) == 1; }))
                << "slot " << change.slot.value_or(0) << " " << change.field << " lists no changed byte";
        }

        // A transform that changes nothing must not create a backup. The comparison below needs
        // one, so the round ends here.
        if (!real->written) {
            EXPECT_TRUE(listed->changes.empty());
            EXPECT_FALSE(files.exists(backupPath));
            continue;
        }
        ++edited;
        const auto both = readSaveAndBackup(savePath, files);
        ASSERT_TRUE(both.ok()) << both.err().text();
        // The backup is passed first, as the old side, so old and new values stand the same way
        // round as in the list of the dry run.
        const auto diff = listChanges(both->backup, both->save, data_);
        ASSERT_TRUE(diff.ok()) << diff.err().text();
        EXPECT_EQ(diff->changes, listed->changes);
        EXPECT_EQ(diff->otherBytes, 0);
    }
    // The rounds must mostly edit something, and now and then store an
    // experience anew, or the property says little.
    EXPECT_GT(edited, 200);
    EXPECT_GT(restoredExperience, 10);
}

}  // namespace
}  // namespace vorlitane
