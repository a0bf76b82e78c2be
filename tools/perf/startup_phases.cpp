// Where the editor's own start-up work goes, measured inside one fresh
// process built like the editor (release flags, the editor's manifest):
//   startup_phases
// Prints, in microseconds, one line per phase in the editor's order:
//   phase data_check <us>      the first loadEquipment: the built-in data area
//                              found, its directory checked, the SHA-256 of
//                              the equipment database compared
//   phase sha256 <us>          that SHA-256 alone (median of 101)
//   phase bare_window <us>     register a class, create a window without controls
//   phase first_controls <us>  the editor's twelve controls, the first time
//   phase more_controls <us>   the same twelve again
//   phase show <us>            ShowWindow and UpdateWindow
// and the DLLs that the first controls loaded:
//   loaded_by_controls <name> ...
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "base/sha256.h"
#include "savegame/game_data.h"
#include "window/controls.h"

namespace {

double microsecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter;
}

std::vector<std::wstring> moduleNames() {
    std::vector<HMODULE> handles(512);
    DWORD needed = 0;
    EnumProcessModules(GetCurrentProcess(), handles.data(), static_cast<DWORD>(handles.size() * sizeof(HMODULE)),
                       &needed);
    handles.resize(std::min<std::size_t>(handles.size(), needed / sizeof(HMODULE)));
    std::vector<std::wstring> names;
    for (HMODULE module : handles) {
        wchar_t name[MAX_PATH] = {};
        GetModuleBaseNameW(GetCurrentProcess(), module, name, MAX_PATH);
        names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void printPhase(const char* name, double microseconds) { std::printf("phase %s %.0f\n", name, microseconds); }

}  // namespace

int wmain() {
    LARGE_INTEGER start = now();
    const auto loaded = vorlitane::builtinGameData().loadEquipment();
    printPhase("data_check", microsecondsSince(start));
    if (!loaded) {
        std::fprintf(stderr, "the built-in data failed its check: %s\n", loaded.err().text().c_str());
        return 1;
    }

    const std::span<const std::uint8_t> equipment = vorlitane::builtinGameData().equipmentData();
    std::vector<double> digests;
    for (int i = 0; i < 101; ++i) {
        start = now();
        vorlitane::sha256(equipment);
        digests.push_back(microsecondsSince(start));
    }
    std::nth_element(digests.begin(), digests.begin() + 50, digests.end());
    printPhase("sha256", digests[50]);

    start = now();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = L"Vorlitane_Startup_Phases_Class";
    RegisterClassExW(&windowClass);
    HWND window =
        CreateWindowExW(0, windowClass.lpszClassName, L"Start-up phases", WS_OVERLAPPED | WS_CAPTION, CW_USEDEFAULT,
                        CW_USEDEFAULT, 488, 322, nullptr, nullptr, windowClass.hInstance, nullptr);
    printPhase("bare_window", microsecondsSince(start));
    if (window == nullptr) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }

    const std::vector<std::wstring> before = moduleNames();
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    start = now();
    vorlitane::createControls(window, font);
    printPhase("first_controls", microsecondsSince(start));
    const std::vector<std::wstring> after = moduleNames();
    start = now();
    vorlitane::createControls(window, font);
    printPhase("more_controls", microsecondsSince(start));

    start = now();
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    printPhase("show", microsecondsSince(start));

    std::vector<std::wstring> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    std::printf("loaded_by_controls");
    for (const std::wstring& name : added) {
        std::printf(" %ls", name.c_str());
    }
    std::printf("\n");
    DestroyWindow(window);
    return 0;
}
