#pragma once

#include <windows.h>

#include <string>

// For the helper programs that drive an editor running in another process
// (select_sample, drive_editor).
namespace vorlitane::testing {

inline constexpr int fileNameComboId = 0x47C;  // cmb13, the file dialog's file-name box

inline std::wstring textOf(HWND window) {
    std::wstring text(4096, L'\0');
    // WM_GETTEXT crosses processes where GetWindowTextW does not.
    const auto length = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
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

}  // namespace vorlitane::testing
