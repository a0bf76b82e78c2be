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

inline constexpr int folderNameEditId = 1152;  // edt1, the folder picker's name box under wine

// The box a file dialog takes a typed name in: the file dialog's combo box,
// or the folder picker's edit box; null for any other dialog.
inline HWND fileNameBox(HWND dialog) {
    HWND box = GetDlgItem(dialog, fileNameComboId);
    return box != nullptr ? box : GetDlgItem(dialog, folderNameEditId);
}

inline BOOL CALLBACK findFolderView(HWND window, LPARAM found) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) != L"SHELLDLL_DefView") {
        return TRUE;
    }
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

// Whether a file dialog shows its folder's view: the Save and Open dialogs
// hold it at the top, the folder picker inside its browser control.
inline bool showsFolderView(HWND dialog) {
    bool found = false;
    EnumChildWindows(dialog, findFolderView, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Types `path` into a file dialog or the folder picker and presses OK once
// the dialog is ready for it: its folder view is up and its name box holds
// what was typed. While the dialog is still filling itself it may clear the
// box, so as long as it stays open after OK, the path is typed again. False
// when it never took it.
inline bool chooseInFileDialog(HWND dialog, const std::wstring& path) {
    return waitFor([&] {
        if (!IsWindow(dialog)) {
            return true;
        }
        HWND nameBox = fileNameBox(dialog);
        if (nameBox == nullptr || !IsWindowEnabled(nameBox) || !showsFolderView(dialog)) {
            return false;
        }
        // An empty path takes what the dialog proposes.
        if (!path.empty()) {
            SendMessageW(nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
            if (textOf(nameBox) != path) {
                return false;
            }
            if (GetDlgCtrlID(nameBox) == folderNameEditId) {
                // The folder picker takes a typed path only once told of the change.
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(folderNameEditId, EN_CHANGE),
                             reinterpret_cast<LPARAM>(nameBox));
            }
        }
        // Sent, not posted: it returns once the dialog has handled OK (or
        // after the time-out, should the dialog show a box of its own).
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(dialog, WM_COMMAND, IDOK, 0, SMTO_NORMAL, 5000, &ignored);
        return !IsWindow(dialog) || !IsWindowVisible(dialog);
    });
}

}  // namespace vorlitane::testing
