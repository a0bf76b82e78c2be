// The units window on the largest save there is, every one of its 172 slots a
// current unit, inside one process built like the editor (its manifest, the
// real list control):
//   units_window_timer [runs]
// Prints, in microseconds, from the call until the window's queue is empty
// (the list drawn):
//   first_open <us> cpu <us>         the first opening: comctl32 bound, the
//                                    class registered, the save read and listed
//   open <median> <minimum> <maximum> cpu <median>     each later opening
//                                                      of a closed window
//   refresh <median> <minimum> <maximum> cpu <median>  the list read again
//                                   after an edit of the save (not counted)
// "cpu" is this thread's own time, which a loaded machine leaves as it is.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "edit/edit_file.h"
#include "support/save_builder.h"
#include "window/main_window.h"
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

void printSpread(const char* name, std::vector<double> times, std::vector<double> cpu) {
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%s %.0f %.0f %.0f cpu %.0f\n", name, times[times.size() / 2], times.front(), times.back(),
                cpu[cpu.size() / 2]);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 21;
    const vorlitane::memoryFileSet files =
        vorlitane::testing::makeGameFiles({.primarySlots = 80, .secondarySlots = 92, .turnLimit = 30});
    vorlitane::gameData data(files);
    vorlitane::testing::saveBuilder save;
    save.scenario(1).turnsLeft(20).prestige(900);
    for (std::int64_t slot = 1; slot <= 172; ++slot) {
        save.unitAt(slot, {.typeID = static_cast<std::uint16_t>(slot * 2 + 1),
                           .transportID = static_cast<std::uint16_t>(slot % 3 == 0 ? 9 : 0),
                           .strength = static_cast<std::uint8_t>(slot % 9 + 1),
                           .experienceLow = static_cast<std::uint8_t>(slot % 100)});
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vorlitane-units-timer";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "GAME.SV1").string();
    {
        std::FILE* out = _wfopen((folder / "GAME.SV1").c_str(), L"wb");
        std::fwrite(save.bytes().data(), 1, save.bytes().size(), out);
        std::fclose(out);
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

    std::vector<double> opens;
    std::vector<double> openCpu;
    for (int run = 0; run < runs; ++run) {
        DestroyWindow(vorlitane::unitsWindow());
        pump();
        start = now();
        cpuStart = threadMicroseconds();
        vorlitane::openUnitsWindow(path);
        pump();
        opens.push_back(microsecondsSince(start));
        openCpu.push_back(threadMicroseconds() - cpuStart);
    }
    printSpread("open", opens, openCpu);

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
    DestroyWindow(main);
    pump();
    std::filesystem::remove_all(folder);
    return 0;
}
