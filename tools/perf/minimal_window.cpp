// The floor of the editor's start-up: what any program pays to show the
// editor's window with its twelve themed controls, and nothing of the
// editor's own work (no game data checked, no commands, no menu). It
// registers a class, creates a window of the editor's style and size, in it
// the editor's twelve controls (createControls) with the same font, shows
// it and runs the message loop. Built like the editor, with its manifest, so
// that the controls are the common controls 6.0 that visual styles need: the
// yardstick for the editor's start-up time in docs/performance.md.
#include <windows.h>

#include "window/controls.h"
#include "window/window_layout.h"

namespace {

constexpr const wchar_t* className = L"Vorlitane_Minimal_Window_Class";

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // As the editor does: the controls need their parent before
        // CreateWindowExW has returned it.
        vorlitane::createControls(window, GetStockObject(DEFAULT_GUI_FONT));
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int nShowCmd) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = hInstance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): how Windows takes it
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = className;
    if (RegisterClassExW(&windowClass) == 0) {
        return 1;
    }
    HWND window =
        CreateWindowExW(0, className, L"Minimal window", vorlitane::mainWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        vorlitane::mainWindowWidth, vorlitane::mainWindowHeight, nullptr, nullptr, hInstance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    ShowWindow(window, nShowCmd);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
