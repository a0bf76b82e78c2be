// Ten thousand edits on the real file system (fewer under AddressSanitizer):
// the seven actions in turn on saves of random valid shapes. Every save holds
// two units of known values, whose bytes after each action are written out
// below; no edit changes a byte outside the fields the actions own, the backup
// is the save as it was before its first changing edit, and no temporary file
// is left; across the run the open descriptors and the resident memory stay
// flat.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "edit/edit_file.h"
#include "platform/safe_write.h"
#include "savegame/builtin_files.h"
#include "savegame/save_layout.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"

namespace vorlitane {
namespace {

using testing::saveBuilder;
using testing::scratchFolder;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
constexpr bool addressSanitizer = false;
#endif

// AddressSanitizer makes each edit slower, and its quarantine makes resident
// memory say nothing: a shorter run still covers every action many times.
constexpr int editCount = addressSanitizer ? 1400 : 10000;
constexpr int warmUpEdits = addressSanitizer ? 140 : 700;
// A leak of even a few dozen bytes per edit would pass this over the ~9300
// edits after the warm-up; what the allocator keeps for itself stays below it.
constexpr long memoryTolerance = 512L * 1024;

std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

long residentBytes() {
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// The two units every save holds, in slots that every scenario has.
constexpr std::int64_t activeSlot = 1;
constexpr std::int64_t destroyedSlot = 2;
constexpr std::uint16_t activeType = 5;  // a type with fuel of its own

struct knownBytes {
    std::size_t byte;  // in the record
    std::uint8_t value;
};

// The full fuel and ammunition of `type`, straight from the built-in
// database's bytes.
std::pair<std::uint8_t, std::uint8_t> fullSupplies(std::uint16_t type) {
    const auto equipment = builtinDataArea()->read("PANZEQUP.EQP");
    EXPECT_TRUE(equipment.ok());
    const std::size_t record = 2 + std::size_t{type} * equipmentRecordSize;
    return {(*equipment)[record + equipmentFuelByte], (*equipment)[record + equipmentAmmunitionByte]};
}

void putKnownUnits(saveBuilder& save) {
    save.unitAt(activeSlot, {.typeID = activeType,
                             .strength = 7,
                             .fuel = 1,
                             .ammunition = 1,
                             .experienceLow = 50,
                             .experienceHundreds = 2});
    save.unitAt(destroyedSlot, {.typeID = activeType, .strength = 0});
    save.recordByte(destroyedSlot, 41, 77).recordByte(destroyedSlot, 42, 0).recordByte(destroyedSlot, 43, 66);
    save.recordByte(destroyedSlot, 44, 0);
}

// The known units' bytes once the actions up to `action` ran, in order, on a
// save made by putKnownUnits: experience 250 heals to 12, and so on.
std::vector<knownBytes> activeUnitAfter(editAction action, std::pair<std::uint8_t, std::uint8_t> full) {
    using namespace layout;
    const std::uint8_t strength = action == actionSetPrestige ? 7 : action == actionHealToExperience ? 12 : 10;
    const bool given = action >= actionGiveExperience;
    const bool refuelled = action >= actionRefuelRearm;
    return {{strengthByte, strength},
            {experienceLowByte, static_cast<std::uint8_t>(given ? 0 : 50)},
            {experienceHundredsByte, static_cast<std::uint8_t>(given ? 5 : 2)},
            {fuelByte, refuelled ? full.first : std::uint8_t{1}},
            {ammunitionByte, refuelled ? full.second : std::uint8_t{1}}};
}

std::vector<knownBytes> destroyedUnitAfter(editAction action) {
    if (action >= actionReviveDestroyed) {
        return {{layout::strengthByte, 10}, {41, 0}, {42, 1}, {43, 66}, {44, 1}};
    }
    return {{layout::strengthByte, 0}, {41, 77}, {42, 0}, {43, 66}, {44, 0}};
}

// A save that validates: a random length, scenario and turn, and a random set
// of current units, active and destroyed, with random experience, fuel and
// ammunition; sometimes occupied slots beyond the scenario's ranges too.
std::vector<std::uint8_t> randomSave(std::mt19937& random) {
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const std::int64_t scenario = pick(1, 38);
    const auto limits = builtinGameData().loadScenario(scenario);
    EXPECT_TRUE(limits.ok());
    saveBuilder save(layout::minimumSaveSize + static_cast<std::size_t>(pick(0, 3000)),
                     static_cast<std::uint32_t>(random()));
    save.scenario(static_cast<std::uint8_t>(scenario));
    save.turnsLeft(static_cast<std::uint8_t>(pick(0, static_cast<int>(limits->turnLimit))));
    save.prestige(static_cast<std::uint16_t>(pick(0, 65535)));

    std::vector<std::int64_t> current;
    for (std::int64_t slot = 1; slot <= limits->primarySlots; ++slot) {
        current.push_back(slot);
    }
    for (std::int64_t slot = 81; slot <= 80 + limits->secondarySlots; ++slot) {
        current.push_back(slot);
    }
    const int units = pick(1, static_cast<int>(current.size()));
    std::shuffle(current.begin(), current.end(), random);
    for (int i = 0; i < units; ++i) {
        save.unitAt(current[static_cast<std::size_t>(i)],
                    {.byte20 = static_cast<std::uint8_t>(pick(1, 24)),
                     .typeID = static_cast<std::uint16_t>(pick(1, 424)),
                     .transportID = static_cast<std::uint16_t>(pick(0, 1) == 0 ? 0 : pick(1, 424)),
                     .strength = static_cast<std::uint8_t>(pick(0, 3) == 0 ? 0 : pick(1, 15)),
                     .fuel = static_cast<std::uint8_t>(pick(0, 255)),
                     .ammunition = static_cast<std::uint8_t>(pick(0, 255)),
                     .experienceLow = static_cast<std::uint8_t>(pick(0, 99)),
                     .experienceHundreds = static_cast<std::uint8_t>(pick(0, 6))});
    }
    if (limits->primarySlots < 80 && pick(0, 1) == 0) {
        save.unitAt(80, {.byte19 = 7, .strength = 0});  // not current: no edit may touch it
    }
    putKnownUnits(save);
    return save.bytes();
}

// Whether an edit may change the byte at `offset` of a save of `length`
// bytes: prestige, the turn, and the edited bytes of an occupied record.
bool editableByte(const std::vector<std::uint8_t>& save, std::size_t offset) {
    const std::size_t length = save.size();
    const std::size_t prestige = layout::prestigeOffset(length);
    if (offset == prestige || offset == prestige + 1 || offset == layout::turnsLeftOffset(length)) {
        return true;
    }
    const std::size_t table = layout::unitTableOffset(length);
    if (offset < table) {
        return false;
    }
    const std::size_t slotIndex = (offset - table) / layout::slotStride;
    const std::size_t byte = (offset - table) % layout::slotStride;
    if (slotIndex >= static_cast<std::size_t>(layout::slotCount) ||
        save[table + slotIndex * layout::slotStride + layout::occupiedByte] == 0) {
        return false;
    }
    for (const std::size_t edited :
         {layout::strengthByte, layout::fuelByte, layout::ammunitionByte, layout::experienceLowByte,
          layout::experienceHundredsByte, std::size_t{41}, std::size_t{42}, std::size_t{44}}) {
        if (byte == edited) {
            return true;
        }
    }
    return false;
}

bool holdsTemporaryFile(const scratchFolder& folder) {
    for (const std::string& name : folder.names()) {
        if (name.rfind(temporaryPrefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// The same run every time unless VORLITANE_SOAK_SEED asks for another, so
// that a failure can be replayed.
unsigned soakSeed() {
    constexpr unsigned fixedSeed = 20240611;
    const char* chosen = std::getenv("VORLITANE_SOAK_SEED");
    return chosen == nullptr ? fixedSeed : static_cast<unsigned>(std::strtoul(chosen, nullptr, 10));
}

TEST(soakTest, tenThousandEditsKeepTheInvariantsAndLeakNothing) {
    const unsigned seed = soakSeed();
    std::printf("seed %u (replay with VORLITANE_SOAK_SEED=%u)\n", seed, seed);
    std::mt19937 random(seed);
    const auto full = fullSupplies(activeType);
    scratchFolder folder;
    const std::string save = folder.at("GAME.SV1");

    std::vector<std::uint8_t> original;  // the save before its first changing edit
    std::uint8_t turnLimit = 0;
    bool changed = false;
    std::size_t descriptorsAfterWarmUp = 0;
    long memoryAfterWarmUp = 0;
    int totalChanges = 0;
    for (int step = 0; step < editCount; ++step) {
        const editAction action = step % editActionCount;
        if (action == 0) {  // each round of seven edits starts on a new save
            std::filesystem::remove(testing::nativePath(save + backupSuffix));
            original = randomSave(random);
            folder.write("GAME.SV1", original);
            const auto limits = builtinGameData().loadScenario(original[layout::scenarioOffset]);
            ASSERT_TRUE(limits.ok());
            turnLimit = static_cast<std::uint8_t>(limits->turnLimit);
            changed = false;
        }
        if (step == warmUpEdits) {
            descriptorsAfterWarmUp = openDescriptors();
            memoryAfterWarmUp = residentBytes();
        }
        const std::vector<std::uint8_t> before = testing::readWholeFile(save);

        const auto edited = editFile(save, action);
        ASSERT_TRUE(edited.ok()) << "step " << step << ": " << edited.err().text();
        const std::vector<std::uint8_t> after = testing::readWholeFile(save);
        ASSERT_EQ(after.size(), before.size()) << "step " << step;
        int bytesChanged = 0;
        for (std::size_t offset = 0; offset < after.size(); ++offset) {
            if (after[offset] != before[offset]) {
                ++bytesChanged;
                ASSERT_TRUE(editableByte(before, offset)) << "step " << step << ": byte " << offset << " changed";
            }
        }
        // A count of changed units or fields, and nothing written for none.
        ASSERT_EQ(*edited == 0, bytesChanged == 0) << "step " << step;
        ASSERT_LE(*edited, bytesChanged) << "step " << step;
        for (const auto& [byte, value] : activeUnitAfter(action, full)) {
            ASSERT_EQ(after[layout::recordOffset(after.size(), activeSlot) + byte], value)
                << "step " << step << ", byte " << byte;
        }
        for (const auto& [byte, value] : destroyedUnitAfter(action)) {
            ASSERT_EQ(after[layout::recordOffset(after.size(), destroyedSlot) + byte], value)
                << "step " << step << ", byte " << byte;
        }
        const std::size_t prestige = layout::prestigeOffset(after.size());
        ASSERT_EQ(after[prestige] | (after[prestige + 1] << 8), 50000) << "step " << step;
        if (action == actionResetTurn) {
            ASSERT_EQ(after[layout::turnsLeftOffset(after.size())], turnLimit) << "step " << step;
        }
        changed = changed || *edited > 0;
        totalChanges += *edited > 0 ? 1 : 0;
        if (changed) {
            ASSERT_EQ(testing::readWholeFile(save + backupSuffix), original) << "step " << step;
        } else {
            ASSERT_FALSE(folder.exists("GAME.SV1.bak")) << "step " << step;
        }
        ASSERT_FALSE(holdsTemporaryFile(folder)) << "step " << step;
    }
    // Most edits must have written something, or the run proves little.
    EXPECT_GT(totalChanges, editCount / 2);

    EXPECT_EQ(openDescriptors(), descriptorsAfterWarmUp);
    const long memoryAtEnd = residentBytes();
    std::printf("resident memory after warm-up %ld KiB, at the end %ld KiB; %d edits wrote\n", memoryAfterWarmUp / 1024,
                memoryAtEnd / 1024, totalChanges);
    // AddressSanitizer holds freed memory in quarantine, so resident memory
    // grows by design; its leak checker covers that build at exit.
    if (!addressSanitizer) {
        EXPECT_LE(memoryAtEnd - memoryAfterWarmUp, memoryTolerance);
    }
}

}  // namespace
}  // namespace vorlitane
