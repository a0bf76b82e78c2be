// The built editor in its own process: comdlg32.dll is not loaded while the
// window starts and waits, and is loaded once Browse was pressed. The import
// table alone would not show a start-up that loads it by name.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cwchar>
#include <optional>
#include <string>

#include "base/text.h"
#include "remote_window.h"
#include "support/process_watchdog.h"
#include "window/control_ids.h"
#include "window/window_layout.h"

namespace vorlitane {
namespace {

using namespace std::chrono_literals;
using testing::fileNameComboId;
using testing::waitFor;

// Whether the process has `name` loaded; nullopt when its modules cannot be listed.
std::optional<bool> hasModule(DWORD process, const wchar_t* name) {
    HANDLE snapshot = INVALID_HANDLE_VALUE;
    // A process still loading may refuse a snapshot for a moment.
    waitFor([&] {
        snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process);
        return snapshot != INVALID_HANDLE_VALUE;
    });
    if (snapshot == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Module32FirstW(snapshot, &entry); more && !found; more = Module32NextW(snapshot, &entry)) {
        found = _wcsicmp(entry.szModule, name) == 0;
    }
    CloseHandle(snapshot);
    return found;
}

struct windowSearch {
    DWORD process;
    std::wstring className;
    HWND owner;
    HWND found;
};

// A visible top-level window of `process`: the editor's main window (owner
// nullptr), or a dialog owned by it.
BOOL CALLBACK findWindowOf(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<windowSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    if (process == search->process && search->className == name && GetWindow(window, GW_OWNER) == search->owner &&
        IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND windowOf(DWORD process, const std::wstring& className, HWND owner) {
    windowSearch search{process, className, owner, nullptr};
    EnumWindows(findWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(commonDialogBindingTest, theEditorLoadsComdlg32AtTheFirstBrowseAndNotBefore) {
    const testing::processWatchdog watchdog(90s, "driving the editor from its start to its first Browse");
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    std::wstring editorPath(self);
    editorPath.erase(editorPath.find_last_of(L"\\/") + 1);
    editorPath += toUtf16<wchar_t>(VORLITANE_EDITOR_FROM_TEST);
    std::wstring commandLine = L"\"" + editorPath + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(editorPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << "cannot start " << fromUtf16(std::wstring_view(editorPath)) << " (error " << GetLastError() << ")";
    struct ender {
        PROCESS_INFORMATION& process;
        ~ender() {
            if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
                ADD_FAILURE() << "the editor did not close";
                TerminateProcess(process.hProcess, 1);
            }
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    } end{process};

    const std::wstring className = toUtf16<wchar_t>(mainWindowClassName);
    HWND editor = nullptr;
    const bool shown = waitFor([&] { return (editor = windowOf(process.dwProcessId, className, nullptr)) != nullptr; });
    if (!shown) {
        TerminateProcess(process.hProcess, 1);
        FAIL() << "the editor's window did not appear";
    }
    // The listing works: the window's own libraries are seen.
    EXPECT_EQ(hasModule(process.dwProcessId, L"user32.dll"), std::optional<bool>(true));
    EXPECT_EQ(hasModule(process.dwProcessId, L"comdlg32.dll"), std::optional<bool>(false))
        << "comdlg32.dll is loaded before the first Browse";

    PostMessageW(editor, WM_COMMAND, MAKEWPARAM(idBrowse, BN_CLICKED), 0);
    HWND dialog = nullptr;
    const bool dialogShown = waitFor([&] {
        dialog = windowOf(process.dwProcessId, L"#32770", editor);
        return dialog != nullptr && GetDlgItem(dialog, fileNameComboId) != nullptr;
    });
    if (!dialogShown) {
        TerminateProcess(process.hProcess, 1);
        FAIL() << "the file dialog did not appear";
    }
    EXPECT_EQ(hasModule(process.dwProcessId, L"comdlg32.dll"), std::optional<bool>(true));

    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(dialog); })) << "the file dialog did not close";
    PostMessageW(editor, WM_COMMAND, MAKEWPARAM(idExit, BN_CLICKED), 0);
}

}  // namespace
}  // namespace vorlitane
