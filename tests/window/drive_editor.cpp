// Drives an editor .exe in its own process as a player does, and prints what
// it shows: starts it, presses Browse, types the save's path into the file
// dialog, and, if an edit button id is given, presses that button. Every
// message box is read out and answered with OK. For the release tests of
// editors made by pgsave make-editor (tests/release/).
//
//   drive_editor <editor.exe> <save> [button id]
//
// Prints one line per thing seen: "box: <text>" (line breaks as \n) and
// "status: <status line>". Exit status 0 when the editor ran to the end and
// closed, 1 when something did not appear in time.
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/text.h"
#include "remote_window.h"
#include "window/control_ids.h"
#include "window/window_layout.h"

namespace {

using namespace vorlitane;
using testing::boxTextId;
using testing::chooseInFileDialog;
using testing::fileNameComboId;
using testing::printable;
using testing::textOf;
using testing::waitFor;

constexpr std::size_t statusLabelIndex = 10;
constexpr std::size_t pathEditIndex = 1;

struct ownedSearch {
    HWND owner;
    bool wantFileDialog;
    HWND found;
};

// A dialog owned by the editor: its file dialog, or a message box.
BOOL CALLBACK findOwned(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<ownedSearch*>(context);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) != L"#32770" || GetWindow(window, GW_OWNER) != search->owner || !IsWindowVisible(window)) {
        return TRUE;
    }
    const bool fileDialog = GetDlgItem(window, fileNameComboId) != nullptr;
    if (fileDialog == search->wantFileDialog && (fileDialog || GetDlgItem(window, boxTextId) != nullptr)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND ownedDialog(HWND owner, bool fileDialog) {
    ownedSearch search{owner, fileDialog, nullptr};
    EnumWindows(findOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Reads out a message box and presses OK.
void answerBox(HWND box) {
    std::printf("box: %s\n", printable(textOf(GetDlgItem(box, boxTextId))).c_str());
    std::fflush(stdout);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    waitFor([&] { return !IsWindow(box); });
}

HWND child(HWND window, std::size_t index) {
    HWND control = GetWindow(window, GW_CHILD);
    for (std::size_t i = 0; i < index && control != nullptr; ++i) {
        control = GetWindow(control, GW_HWNDNEXT);
    }
    return control;
}

void printStatus(HWND editor) {
    std::printf("status: %s\n", printable(textOf(child(editor, statusLabelIndex))).c_str());
    std::fflush(stdout);
}

// A box from the editor, answered; false when none came in time.
bool answerNextBox(HWND editor) {
    HWND box = nullptr;
    if (!waitFor([&] { return (box = ownedDialog(editor, false)) != nullptr; })) {
        return false;
    }
    answerBox(box);
    return true;
}

int drive(const std::wstring& editorPath, const std::wstring& savePath, int buttonId) {
    wchar_t full[MAX_PATH * 4] = {};
    GetFullPathNameW(savePath.c_str(), MAX_PATH * 4, full, nullptr);
    const std::wstring save = full;

    std::wstring commandLine = L"\"" + editorPath + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(editorPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "drive_editor: cannot start the editor (error %lu)\n", GetLastError());
        return 1;
    }
    const std::wstring className = toUtf16<wchar_t>(mainWindowClassName);
    HWND editor = nullptr;
    const bool shown = waitFor([&] {
        // A start-up failure shows a box with no window to own it.
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            return true;
        }
        editor = FindWindowW(className.c_str(), nullptr);
        if (editor == nullptr) {
            if (HWND box = ownedDialog(nullptr, false)) {
                answerBox(box);
            }
        }
        return editor != nullptr && IsWindowVisible(editor);
    });
    if (!shown || editor == nullptr) {
        const bool ended = WaitForSingleObject(process.hProcess, 5000) == WAIT_OBJECT_0;
        std::printf("ended without a window: %s\n", ended ? "yes" : "no");
        if (!ended) {
            TerminateProcess(process.hProcess, 1);
        }
        return ended ? 0 : 1;
    }
    printStatus(editor);

    PostMessageW(editor, WM_COMMAND, MAKEWPARAM(idBrowse, BN_CLICKED), 0);
    HWND dialog = nullptr;
    if (!waitFor([&] { return (dialog = ownedDialog(editor, true)) != nullptr; })) {
        std::fprintf(stderr, "drive_editor: the file dialog did not appear\n");
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    if (!chooseInFileDialog(dialog, save)) {
        std::fprintf(stderr, "drive_editor: the file dialog did not take the save's path\n");
        TerminateProcess(process.hProcess, 1);
        return 1;
    }

    // Taken (the path field shows it) or refused (a box says why).
    HWND pathField = child(editor, pathEditIndex);
    HWND box = nullptr;
    waitFor([&] { return textOf(pathField) == save || (box = ownedDialog(editor, false)) != nullptr; });
    if (box != nullptr) {
        answerBox(box);
    }
    printStatus(editor);

    if (buttonId != 0 && textOf(pathField) == save) {
        PostMessageW(editor, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), 0);
        if (!answerNextBox(editor)) {
            std::fprintf(stderr, "drive_editor: no box after the edit\n");
            TerminateProcess(process.hProcess, 1);
            return 1;
        }
        printStatus(editor);
    }

    PostMessageW(editor, WM_COMMAND, MAKEWPARAM(idExit, BN_CLICKED), 0);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "drive_editor: the editor did not close\n");
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: drive_editor <editor.exe> <save> [button id]\n");
        return 2;
    }
    testing::startWatchdog("drive_editor");
    return drive(argv[1], argv[2], argc == 4 ? std::stoi(argv[3]) : 0);
}
