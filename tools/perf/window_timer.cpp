// Times programs from their start to their first shown window:
//   window_timer <runs> <program.exe> <window class> [<program.exe> <window class> ...]
// Each run starts every program in turn (so that a slow phase of the machine
// hits all of them alike), polls for a visible top-level window of its class,
// then closes it with WM_CLOSE and waits for the process to end. One untimed
// run first warms the caches. Prints per program "median_us <index> <median>
// <minimum> <maximum>" in microseconds; fails when a program does not show
// its window within 30 seconds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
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

// Microseconds from CreateProcessW to a visible window of `windowClass`, or a
// negative value when the program failed to show one.
double timeToWindow(const std::wstring& program, const std::wstring& windowClass) {
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER start;
    LARGE_INTEGER shown;
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fwprintf(stderr, L"cannot start %ls (error %lu)\n", program.c_str(), GetLastError());
        return -1;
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
            return -1;
        }
        Sleep(1);
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, exitTimeoutMilliseconds) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, exitTimeoutMilliseconds);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<double>(shown.QuadPart - start.QuadPart) * secondsPerTick() * 1e6;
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
    };
    std::vector<program> programs;
    for (int i = 2; i + 1 < argc; i += 2) {
        programs.push_back({argv[i], argv[i + 1], {}});
    }
    for (int run = 0; run <= runs; ++run) {
        for (program& measured : programs) {
            const double microseconds = timeToWindow(measured.path, measured.windowClass);
            if (microseconds < 0) {
                return 1;
            }
            if (run > 0) {
                measured.times.push_back(microseconds);
            }
        }
    }
    for (std::size_t index = 0; index < programs.size(); ++index) {
        std::vector<double>& times = programs[index].times;
        std::sort(times.begin(), times.end());
        const std::size_t middle = times.size() / 2;
        const double median = times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
        std::printf("median_us %zu %.0f %.0f %.0f\n", index, median, times.front(), times.back());
    }
    return 0;
}
