// The units window on the largest save there is, every one of its 172 slots a
// current unit, beside the same window on a save of the same scenario with a
// single unit (a save without one is refused), inside one process built like the editor (its manifest, the
// real list control):
//   units_window_timer [runs]
// Prints, in microseconds, from the call until the window's queue is empty
// (the list drawn):
//   first_open <us> cpu <us>         the first opening: comctl32 bound, the
//                                    class registered, the save read and listed
//   open_empty <median> <minimum> <maximum> cpu <median> mean <cpu mean> call <cpu mean>
//                                    each later opening on the one-unit list
//   open <median> <minimum> <maximum> cpu <median> mean <cpu mean> call <cpu mean>
//                                    the same on the full one; the two
//                                    alternate, so that both see the same load
//   ratio <open median / open_empty median> cpu <the same of the CPU means>
//   read <cpu mean>                  reading, validating and listing the full
//                                    save alone, without a window
//   refresh <median> <minimum> <maximum> cpu <median>  the list read again
//                                   after an edit of the save (not counted)
// "cpu" is this thread's own time, which a loaded machine leaves as it is;
// wine counts it in 10 ms steps, so the means over all runs say more than
// the medians. "call" is the part spent inside the opening call itself, the
// rest is the first paint and what else the queue held.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "edit/edit_file.h"
#include "savegame/validate.h"
#include "support/save_builder.h"
#include "window/main_window.h"
#include "window/units_commands.h"
#include "window/units_window.h"

namespace {

LARGE_INTEGER now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter;
}

double microsecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now().QuadPart - start.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

// This thread's CPU time so far, in microseconds: on a loaded machine the
// wall clock also counts the other programs' turns.
double threadMicroseconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10.0;
}

void pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (const double value : values) {
        sum += value;
    }
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printSpread(const char* name, std::vector<double> times, std::vector<double> cpu) {
    std::sort(times.begin(), times.end());
    std::printf("%s %.0f %.0f %.0f cpu %.0f", name, times[times.size() / 2], times.front(), times.back(),
                median(std::move(cpu)));
}

// The openings of one save: wall time, CPU time, and the CPU time spent
// inside the opening call.
struct openings {
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> callCpu;

    void print(const char* name) const {
        printSpread(name, wall, cpu);
        std::printf(" mean %.0f call %.0f\n", mean(cpu), mean(callCpu));
    }
};

void openClosed(const std::string& path, openings& into) {
    DestroyWindow(vorlitane::unitsWindow());
    pump();
    const LARGE_INTEGER start = now();
    const double cpuStart = threadMicroseconds();
    vorlitane::openUnitsWindow(path);
    const double called = threadMicroseconds();
    pump();
    into.wall.push_back(microsecondsSince(start));
    into.cpu.push_back(threadMicroseconds() - cpuStart);
    into.callCpu.push_back(called - cpuStart);
}

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* out = _wfopen(path.c_str(), L"wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 21;
    // Each line as it is done, through a pipe too.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const vorlitane::memoryFileSet files =
        vorlitane::testing::makeGameFiles({.primarySlots = 80, .secondarySlots = 92, .turnLimit = 30});
    vorlitane::gameData data(files);
    vorlitane::testing::saveBuilder save;
    save.scenario(1).turnsLeft(20).prestige(900);
    // A save lists one unit at least: the shortest list there is.
    vorlitane::testing::saveBuilder empty = save;
    empty.unitAt(1, {.typeID = 3});
    for (std::int64_t slot = 1; slot <= 172; ++slot) {
        save.unitAt(slot, {.typeID = static_cast<std::uint16_t>(slot * 2 + 1),
                           .transportID = static_cast<std::uint16_t>(slot % 3 == 0 ? 9 : 0),
                           .strength = static_cast<std::uint8_t>(slot % 9 + 1),
                           .experienceLow = static_cast<std::uint8_t>(slot % 100)});
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vorlitane-units-timer";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "EMPTY");
    const std::string path = (folder / "GAME.SV1").string();
    const std::string emptyPath = (folder / "EMPTY" / "GAME.SV1").string();
    if (!writeFile(folder / "GAME.SV1", save.bytes()) || !writeFile(folder / "EMPTY" / "GAME.SV1", empty.bytes())) {
        std::fprintf(stderr, "cannot write the saves in %s\n", folder.string().c_str());
        return 1;
    }

    for (const auto* bytes : {&save.bytes(), &empty.bytes()}) {
        if (const auto valid = vorlitane::validateSave(*bytes, data); !valid) {
            std::fprintf(stderr, "a timed save is not valid: %s\n", valid.err().text().c_str());
            return 1;
        }
    }
    HWND main = vorlitane::startEditor(data);
    if (main == nullptr) {
        return 1;
    }
    pump();
    LARGE_INTEGER start = now();
    double cpuStart = threadMicroseconds();
    vorlitane::openUnitsWindow(path);
    pump();
    std::printf("first_open %.0f cpu %.0f\n", microsecondsSince(start), threadMicroseconds() - cpuStart);
    if (vorlitane::unitsWindow() == nullptr) {
        std::fprintf(stderr, "the units window did not open\n");
        return 1;
    }

    openings emptyOpenings;
    openings fullOpenings;
    for (int run = 0; run < runs; ++run) {
        openClosed(emptyPath, emptyOpenings);
        openClosed(path, fullOpenings);
    }
    emptyOpenings.print("open_empty");
    fullOpenings.print("open");
    std::printf("ratio %.2f cpu %.2f\n", median(fullOpenings.wall) / median(emptyOpenings.wall),
                mean(fullOpenings.cpu) / std::max(1.0, mean(emptyOpenings.cpu)));

    // What the window reads for a full save, without the window: the file,
    // its validation and the rows of the list.
    cpuStart = threadMicroseconds();
    const int reads = runs * 20;
    for (int run = 0; run < reads; ++run) {
        const auto read = vorlitane::systemFileSystem().readFile(path);
        const auto valid = read ? vorlitane::validateSave(*read, data)
                                : vorlitane::result<vorlitane::validatedSave>(vorlitane::error("unreadable"));
        if (!valid || vorlitane::unitRows(*valid, *read, data).size() != 172) {
            std::fprintf(stderr, "the full save does not read back\n");
            return 1;
        }
    }
    std::printf("read %.0f\n", (threadMicroseconds() - cpuStart) / reads);

    // Experience 500 heals to 15: healing to 10 and to experience in turn
    // changes every unit each time.
    if (!vorlitane::editFile(path, vorlitane::actionGiveExperience, vorlitane::systemFileSystem(), data)) {
        return 1;
    }
    std::vector<double> refreshes;
    std::vector<double> refreshCpu;
    for (int run = 0; run < runs; ++run) {
        const auto edit =
            vorlitane::editFile(path, run % 2 == 0 ? vorlitane::actionHealToTen : vorlitane::actionHealToExperience,
                                vorlitane::systemFileSystem(), data);
        if (!edit) {
            std::fprintf(stderr, "edit failed: %s\n", edit.err().text().c_str());
            return 1;
        }
        start = now();
        cpuStart = threadMicroseconds();
        vorlitane::followSelection(path);
        pump();
        refreshes.push_back(microsecondsSince(start));
        refreshCpu.push_back(threadMicroseconds() - cpuStart);
    }
    printSpread("refresh", refreshes, refreshCpu);
    std::printf("\n");
    DestroyWindow(main);
    pump();
    std::filesystem::remove_all(folder);
    return 0;
}
