// Times programs from their start to their first shown window:
//   window_timer <runs> <program.exe> <window class> [<program.exe> <window class> ...]
// Each run starts every program in turn (so that a slow phase of the machine
// hits all of them alike), polls for a visible top-level window of its class,
// then closes it with WM_CLOSE and waits for the process to end. One untimed
// run first warms the caches. Prints per program, in microseconds and bytes:
//   median_us <index> <median> <minimum> <maximum>
//   memory <index> <median peak working set> <median working set>
//   modules <index> <count> <name> ...  (the DLLs loaded, from the untimed run)
// both read once the shown window's program waits for input.
// Fails when a program does not show its window within 30 seconds.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace {

constexpr DWORD showTimeoutMilliseconds = 30000;
constexpr DWORD exitTimeoutMilliseconds = 10000;

double secondsPerTick() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1.0 / static_cast<double>(frequency.QuadPart);
}

struct startup {
    double microseconds = -1;  // negative: no window shown
    double peakWorkingSet = 0;
    double workingSet = 0;
    std::vector<std::wstring> modules;  // lower case, sorted
};

std::vector<std::wstring> loadedModules(HANDLE process) {
    std::vector<HMODULE> handles(512);
    DWORD needed = 0;
    if (!EnumProcessModulesEx(process, handles.data(), static_cast<DWORD>(handles.size() * sizeof(HMODULE)), &needed,
                              LIST_MODULES_ALL)) {
        return {};
    }
    handles.resize(std::min<std::size_t>(handles.size(), needed / sizeof(HMODULE)));
    std::vector<std::wstring> names;
    for (HMODULE module : handles) {
        wchar_t name[MAX_PATH] = {};
        if (GetModuleBaseNameW(process, module, name, MAX_PATH) > 0) {
            std::wstring lower(name);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
            names.push_back(lower);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// From CreateProcessW to a visible window of `windowClass`, with what the
// process held at that moment.
startup timeToWindow(const std::wstring& program, const std::wstring& windowClass, bool listModules) {
    startup result;
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startupInfo{};
    startupInfo.cb = sizeof startupInfo;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER start;
    LARGE_INTEGER shown;
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startupInfo,
                        &process)) {
        std::fwprintf(stderr, L"cannot start %ls (error %lu)\n", program.c_str(), GetLastError());
        return result;
    }
    HWND window = nullptr;
    const ULONGLONG deadline = GetTickCount64() + showTimeoutMilliseconds;
    for (;;) {
        window = FindWindowW(windowClass.c_str(), nullptr);
        if (window != nullptr && IsWindowVisible(window)) {
            QueryPerformanceCounter(&shown);
            break;
        }
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0 || GetTickCount64() > deadline) {
            std::fwprintf(stderr, L"%ls showed no window of class %ls\n", program.c_str(), windowClass.c_str());
            TerminateProcess(process.hProcess, 1);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            return result;
        }
        Sleep(1);
    }
    // After the clock stopped, so that looking does not count; once the
    // program waits for input, so that what it loads while showing (on
    // activation, on first paint) is counted for every program alike.
    WaitForInputIdle(process.hProcess, exitTimeoutMilliseconds);
    PROCESS_MEMORY_COUNTERS memory{};
    if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
        result.peakWorkingSet = static_cast<double>(memory.PeakWorkingSetSize);
        result.workingSet = static_cast<double>(memory.WorkingSetSize);
    }
    if (listModules) {
        result.modules = loadedModules(process.hProcess);
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, exitTimeoutMilliseconds) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, exitTimeoutMilliseconds);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    result.microseconds = static_cast<double>(shown.QuadPart - start.QuadPart) * secondsPerTick() * 1e6;
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fwprintf(stderr, L"usage: window_timer <runs> <program.exe> <window class> ...\n");
        return 2;
    }
    const int runs = std::max(1, _wtoi(argv[1]));
    struct program {
        std::wstring path;
        std::wstring windowClass;
        std::vector<double> times;
        std::vector<double> peakWorkingSets;
        std::vector<double> workingSets;
        std::vector<std::wstring> modules;
    };
    std::vector<program> programs;
    for (int i = 2; i + 1 < argc; i += 2) {
        programs.push_back({argv[i], argv[i + 1], {}, {}, {}, {}});
    }
    for (int run = 0; run <= runs; ++run) {
        for (program& measured : programs) {
            const startup seen = timeToWindow(measured.path, measured.windowClass, run == 0);
            if (seen.microseconds < 0) {
                return 1;
            }
            if (run == 0) {
                measured.modules = seen.modules;
                continue;
            }
            measured.times.push_back(seen.microseconds);
            measured.peakWorkingSets.push_back(seen.peakWorkingSet);
            measured.workingSets.push_back(seen.workingSet);
        }
    }
    for (std::size_t index = 0; index < programs.size(); ++index) {
        const program& measured = programs[index];
        const auto [fastest, slowest] = std::minmax_element(measured.times.begin(), measured.times.end());
        std::printf("median_us %zu %.0f %.0f %.0f\n", index, median(measured.times), *fastest, *slowest);
        std::printf("memory %zu %.0f %.0f\n", index, median(measured.peakWorkingSets), median(measured.workingSets));
        std::printf("modules %zu %zu", index, measured.modules.size());
        for (const std::wstring& name : measured.modules) {
            std::printf(" %ls", name.c_str());
        }
        std::printf("\n");
    }
    return 0;
}
