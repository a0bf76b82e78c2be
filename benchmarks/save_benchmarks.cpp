// Validation beside a plain copy of the same bytes: the copy is the least
// that any work on a whole save costs.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchmark_saves.h"
#include "savegame/validate.h"

namespace vorlitane::benchmarks {
namespace {

void copySave(benchmark::State& state) {
    const auto save = benchmarkSave(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(save.begin(), save.end());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(copySave)->Arg(smallSave)->Arg(largeSave);

void validateSaveBenchmark(benchmark::State& state) {
    const auto save = benchmarkSave(static_cast<std::size_t>(state.range(0)));
    gameData& data = benchmarkGameData();
    for (auto _ : state) {
        auto validated = validateSave(save, data);
        if (!validated) {
            state.SkipWithError(validated.err().text().c_str());
            break;
        }
        benchmark::DoNotOptimize(validated->units.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(validateSaveBenchmark)->Name("validateSave")->Arg(smallSave)->Arg(largeSave);

}  // namespace
}  // namespace vorlitane::benchmarks
