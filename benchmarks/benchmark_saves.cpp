/*
 * Builds the benchmarks' input: one set of game data, made on first use and then shared, and saves
 * filled slot by slot.
 */
#include "benchmark_saves.h"

#include "support/save_builder.h"

namespace vorlitane::benchmarks {

gameData& benchmarkGameData() {
    // The 80 and 92 slots add up to the 172 that benchmarkSave fills.
    static const memoryFileSet files = testing::makeGameFiles({.primarySlots = 80, .secondarySlots = 92});
    static gameData data(files);
    return data;
}

std::vector<std::uint8_t> benchmarkSave(std::size_t length) {
    testing::saveBuilder save(length);
    save.turnsLeft(3).prestige(100);
    for (std::int64_t slot = 1; slot <= layout::slotCount; ++slot) {
        save.unitAt(slot, {.typeID = static_cast<std::uint16_t>(slot + 1),
                           .strength = 7,
                           .experienceLow = 50,
                           .experienceHundreds = 2});
    }
    return save.bytes();
}

}  // namespace vorlitane::benchmarks
