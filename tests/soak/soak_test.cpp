// Ten thousand edits on the real file system: the seven actions in turn on
// saves of random valid shapes. After every edit the save is exactly what
// transformSave makes of the bytes before it, the backup is the save as it was
// before its first changing edit, and no temporary file is left; across the
// run the open descriptors and the resident memory stay flat.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "edit/edit_file.h"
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

constexpr int editCount = 10000;
constexpr int warmUpEdits = 700;
// A leak of even a few dozen bytes per edit would pass this over the ~9300
// edits after the warm-up; what the allocator keeps for itself stays below it.
constexpr long memoryTolerance = 512 * 1024;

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
    return save.bytes();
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
    scratchFolder folder;
    const std::string save = folder.at("GAME.SV1");

    std::vector<std::uint8_t> original;  // the save before its first changing edit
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
            changed = false;
        }
        if (step == warmUpEdits) {
            descriptorsAfterWarmUp = openDescriptors();
            memoryAfterWarmUp = residentBytes();
        }
        const std::vector<std::uint8_t> before = testing::readWholeFile(save);
        const auto expected = transformSave(before, action);
        ASSERT_TRUE(expected.ok()) << expected.err().text();

        const auto edited = editFile(save, action);
        ASSERT_TRUE(edited.ok()) << "step " << step << ": " << edited.err().text();
        ASSERT_EQ(*edited, expected->changes) << "step " << step;
        changed = changed || *edited > 0;
        totalChanges += *edited > 0 ? 1 : 0;
        ASSERT_EQ(testing::readWholeFile(save), expected->bytes) << "step " << step;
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
