#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "base/text.h"

// For the helper programs that drive an editor running in another process
// (select_sample, drive_editor, drive_first_run).
namespace vorlitane::testing {

inline constexpr int fileNameComboId = 0x47C;  // cmb13, the file dialog's file-name box
inline constexpr int boxTextId = 0xFFFF;       // the static text of a message box

inline std::wstring textOf(HWND window) {
    std::wstring text(4096, L'\0');
    // WM_GETTEXT crosses processes where GetWindowTextW does not.
    const auto length = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// A window's text on one line of the helper's output: line breaks as \n.
inline std::string printable(const std::wstring& text) {
    std::string line;
    for (const char c : fromUtf16(std::wstring_view(text))) {
        line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string() : std::string(1, c);
    }
    return line;
}

// Ends the helper after 120 s, saying so: nothing here may hang a test run.
inline void startWatchdog(const char* program) {
    std::thread([program] {
        Sleep(120000);
        std::fprintf(stderr, "%s: gave up after 120 s\n", program);
        ExitProcess(3);
    }).detach();
}

// Polls `found` every 50 ms for up to 30 s.
template <class Test>
bool waitFor(Test found) {
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (found()) {
            return true;
        }
        Sleep(50);
    }
    return false;
}

// Types `path` into the file dialog and presses OK once the dialog is ready
// for it: its folder view is up and its name box holds what was typed. While
// the dialog is still filling itself it may clear the box, so as long as it
// stays open after OK, the path is typed again. False when it never took it.
inline bool chooseInFileDialog(HWND dialog, const std::wstring& path) {
    return waitFor([&] {
        if (!IsWindow(dialog)) {
            return true;
        }
        HWND nameBox = GetDlgItem(dialog, fileNameComboId);
        if (nameBox == nullptr || !IsWindowEnabled(nameBox) ||
            FindWindowExW(dialog, nullptr, L"SHELLDLL_DefView", nullptr) == nullptr) {
            return false;
        }
        SendMessageW(nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        if (textOf(nameBox) != path) {
            return false;
        }
        // Sent, not posted: it returns once the dialog has handled OK (or
        // after the time-out, should the dialog show a box of its own).
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(dialog, WM_COMMAND, IDOK, 0, SMTO_NORMAL, 5000, &ignored);
        return !IsWindow(dialog) || !IsWindowVisible(dialog);
    });
}

}  // namespace vorlitane::testing
