// Chooses a save in a running editor the way a user does: presses Browse,
// types the path into the file dialog and presses OK, then waits until the
// path field shows it. Used to make screenshots; the editor itself reads no
// command line.
//
//   select_sample <path of the save>     exit status 0 once it is selected
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/text.h"
#include "remote_window.h"
#include "window/control_ids.h"
#include "window/window_layout.h"

namespace {

using namespace vorlitane;
using testing::chooseInFileDialog;
using testing::fileNameComboId;
using testing::textOf;
using testing::waitFor;

struct dialogSearch {
    HWND owner;
    HWND dialog;
};

BOOL CALLBACK findDialog(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<dialogSearch*>(context);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == L"#32770" && GetWindow(window, GW_OWNER) == search->owner &&
        GetDlgItem(window, fileNameComboId) != nullptr) {
        search->dialog = window;
        return FALSE;
    }
    return TRUE;
}

int selectSample(const std::wstring& given) {
    wchar_t full[MAX_PATH * 4] = {};
    GetFullPathNameW(given.c_str(), MAX_PATH * 4, full, nullptr);
    const std::wstring path = full;
    const std::wstring className = toUtf16<wchar_t>(mainWindowClassName);

    HWND editor = nullptr;
    if (!waitFor([&] { return (editor = FindWindowW(className.c_str(), nullptr)) != nullptr; })) {
        std::fprintf(stderr, "select_sample: the editor window did not appear\n");
        return 1;
    }
    PostMessageW(editor, WM_COMMAND, MAKEWPARAM(idBrowse, BN_CLICKED), 0);

    dialogSearch search{editor, nullptr};
    if (!waitFor([&] { return !EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search)) && search.dialog; })) {
        std::fprintf(stderr, "select_sample: the file dialog did not appear\n");
        return 1;
    }
    if (!chooseInFileDialog(search.dialog, path)) {
        std::fprintf(stderr, "select_sample: the file dialog did not take the save's path\n");
        return 1;
    }

    // The path field is the second control (its class name carries the
    // visual styles' version in the editor's process).
    HWND pathField = GetWindow(GetWindow(editor, GW_CHILD), GW_HWNDNEXT);
    if (!waitFor([&] { return textOf(pathField) == path; })) {
        std::fprintf(stderr, "select_sample: the editor did not take the save (a box may say why)\n");
        return 1;
    }
    // Out of the way, so no button shows the pointer over it.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: select_sample <path of the save>\n");
        return 2;
    }
    return selectSample(argv[1]);
}
