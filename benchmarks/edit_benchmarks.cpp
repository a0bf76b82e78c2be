// An edit in memory beside the same edit on disk, which is what a player waits
// for; and editFile end to end beside the bare disk work of any safe
// replacement: write a temporary file, flush it, rename it, flush the folder.
#include <benchmark/benchmark.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmark_saves.h"
#include "edit/edit_actions.h"
#include "edit/edit_file.h"
#include "platform/safe_write.h"

namespace vorlitane::benchmarks {
namespace {

namespace fs = std::filesystem;

std::string utf8(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A fresh folder holding one save, removed afterwards.
class scratchSave {
public:
    explicit scratchSave(const std::vector<std::uint8_t>& bytes) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        folder_ = fs::temp_directory_path() / ("vorlitane-benchmark-" + std::to_string(stamp));
        fs::create_directories(folder_);
        std::ofstream(folder_ / "GAME.SV1", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    scratchSave(const scratchSave&) = delete;
    scratchSave& operator=(const scratchSave&) = delete;
    ~scratchSave() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string folder() const { return utf8(folder_); }
    std::string save() const { return utf8(folder_ / "GAME.SV1"); }

private:
    fs::path folder_;
};

// Page faults of the process so far: a buffer the system must map afresh
// costs CPU time that the disk measures show without naming it.
long pageFaults() {
#ifdef _WIN32
    return 0;
#else
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
#endif
}

void countPageFaults(benchmark::State& state, long before) {
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(pageFaults() - before), benchmark::Counter::kAvgIterations);
}

// The two heals that editFile below alternates, so that both measure the same
// edits; each changes every unit of the benchmark save.
editAction nextHeal(editAction action) { return action == actionHealToTen ? actionHealToExperience : actionHealToTen; }

void transformSaveBenchmark(benchmark::State& state) {
    const auto save = benchmarkSave(static_cast<std::size_t>(state.range(0)));
    gameData& data = benchmarkGameData();
    editAction next = actionHealToExperience;
    for (auto _ : state) {
        auto edited = transformSave(save, next, data);
        if (!edited || edited->changes == 0) {
            state.SkipWithError("the edit changed nothing");
            break;
        }
        benchmark::DoNotOptimize(edited->bytes.data());
        next = nextHeal(next);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(transformSaveBenchmark)->Name("transformSave")->Arg(smallSave)->Arg(largeSave);

void editFileBenchmark(benchmark::State& state) {
    const scratchSave scratch(benchmarkSave(static_cast<std::size_t>(state.range(0))));
    gameData& data = benchmarkGameData();
    // The first edit makes the backup; the measured ones replace the save,
    // alternating two edits so that each of them changes every unit.
    if (!editFile(scratch.save(), actionHealToTen, systemFileSystem(), data)) {
        state.SkipWithError("the first edit failed");
        return;
    }
    editAction next = actionHealToExperience;
    const long faults = pageFaults();
    for (auto _ : state) {
        auto edited = editFile(scratch.save(), next, systemFileSystem(), data);
        if (!edited || *edited == 0) {
            state.SkipWithError(edited ? "the edit changed nothing" : edited.err().text().c_str());
            break;
        }
        next = nextHeal(next);
    }
    countPageFaults(state, faults);
}
BENCHMARK(editFileBenchmark)
    ->Name("editFile")
    ->Arg(smallSave)
    ->Arg(largeSave)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void writeFlushRename(benchmark::State& state) {
    const auto bytes = benchmarkSave(static_cast<std::size_t>(state.range(0)));
    const scratchSave scratch(bytes);
    fileSystem& files = systemFileSystem();
    const long faults = pageFaults();
    for (auto _ : state) {
        auto temporary = files.createTemporary(scratch.folder(), temporaryPrefix, temporarySuffix);
        const bool replaced = temporary && files.write(temporary->handle, bytes).ok() &&
                              files.flush(temporary->handle).ok() && files.close(temporary->handle).ok() &&
                              files.rename(temporary->path, scratch.save()).ok() &&
                              files.flushFolder(scratch.folder()).ok();
        if (!replaced) {
            state.SkipWithError("the bare replacement failed");
            break;
        }
    }
    countPageFaults(state, faults);
}
BENCHMARK(writeFlushRename)->Arg(smallSave)->Arg(largeSave)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorlitane::benchmarks
