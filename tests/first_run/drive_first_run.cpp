// Drives the first run of an editor without game data in its own process, as
// a player does, and prints what it shows: every message box, folder picker
// and Save dialog of the program (and of the editor it starts) is read out
// and answered with the next step of the script.
//
//   drive_first_run <editor.exe> <step>...
//
// Steps: "yes", "no", "ok" (a message box), "folder:<path>" and
// "save:<path>" (the path typed into the folder picker or the Save dialog,
// then OK), "save:" (OK on the name and folder the Save dialog proposes),
// "folder:cancel", "save:cancel". After the last step it waits for
// the program to end and says whether an editor window appeared; that window
// is closed.
//
// Prints "box: <text>" (line breaks as \n), "folder picker", "save dialog",
// "ended", and "editor window: <title>". Exit status 0 when every step was
// used and the program ended, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/window/remote_window.h"
#include "window/control_ids.h"
#include "window/window_layout.h"

namespace {

using namespace vorlitane;
using testing::boxTextId;
using testing::chooseInFileDialog;
using testing::fileNameBox;
using testing::printable;
using testing::textOf;
using testing::waitFor;

struct dialogSearch {
    HWND found = nullptr;
};

// A visible dialog of any process but this one.
BOOL CALLBACK findDialog(HWND window, LPARAM context) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (process == GetCurrentProcessId() || std::wstring(name) != L"#32770" || !IsWindowVisible(window)) {
        return TRUE;
    }
    reinterpret_cast<dialogSearch*>(context)->found = window;
    return FALSE;
}

HWND nextDialog() {
    dialogSearch search;
    EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Answers `dialog` with `step`; false when the step does not fit it.
bool answer(HWND dialog, const std::string& step) {
    HWND text = GetDlgItem(dialog, boxTextId);
    HWND name = fileNameBox(dialog);
    if (text != nullptr && name == nullptr) {
        print("box: " + printable(textOf(text)));
        const int button = step == "yes" ? IDYES : step == "no" ? IDNO : step == "ok" ? IDOK : 0;
        if (button == 0) {
            return false;
        }
        if (HWND control = GetDlgItem(dialog, button)) {
            PostMessageW(control, BM_CLICK, 0, 0);
        } else {
            PostMessageW(dialog, WM_COMMAND, button, 0);
        }
        return true;
    }
    if (name == nullptr) {
        print("unknown dialog: " + printable(textOf(dialog)));
        return false;
    }
    const bool folder = step.rfind("folder:", 0) == 0;
    const bool save = step.rfind("save:", 0) == 0;
    // The Save dialog names its file in a combo box, the folder picker in an
    // edit box; the name the Save dialog proposes may come a moment later.
    const bool isSave = GetDlgCtrlID(name) == testing::fileNameComboId;
    if (isSave) {
        waitFor([&] { return !textOf(name).empty(); });
    }
    print(isSave ? "save dialog: " + printable(textOf(name)) : "folder picker");
    if ((!folder && !save) || folder == isSave) {
        return false;
    }
    const std::string path = step.substr(step.find(':') + 1);
    if (path == "cancel") {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    }
    if (!chooseInFileDialog(dialog, toUtf16<wchar_t>(path))) {
        std::fprintf(stderr, "drive_first_run: the dialog did not take %s\n", path.c_str());
        return false;
    }
    return true;
}

int drive(const std::wstring& editorPath, const std::vector<std::string>& steps) {
    std::wstring commandLine = L"\"" + editorPath + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(editorPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "drive_first_run: cannot start the editor (error %lu)\n", GetLastError());
        return 1;
    }
    int status = 0;
    for (const std::string& step : steps) {
        HWND dialog = nullptr;
        if (!waitFor([&] { return (dialog = nextDialog()) != nullptr; })) {
            std::fprintf(stderr, "drive_first_run: nothing to answer with %s\n", step.c_str());
            status = 1;
            break;
        }
        if (!answer(dialog, step)) {
            std::fprintf(stderr, "drive_first_run: %s does not answer that dialog\n", step.c_str());
            status = 1;
            break;
        }
        waitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
    }
    if (status == 0 && WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0) {
        print("ended");
    } else {
        TerminateProcess(process.hProcess, 1);
        status = 1;
    }
    // The made editor, started by the first run, shows its window; a
    // leftover box would show instead.
    const std::wstring className = toUtf16<wchar_t>(mainWindowClassName);
    HWND editor = nullptr;
    for (int attempt = 0; attempt < 100 && editor == nullptr; ++attempt) {
        editor = FindWindowW(className.c_str(), nullptr);
        if (HWND dialog = nextDialog(); dialog != nullptr && editor == nullptr) {
            print("unanswered dialog: " + printable(textOf(GetDlgItem(dialog, boxTextId))));
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            status = 1;
        }
        Sleep(50);
    }
    if (editor != nullptr) {
        print("editor window: " + printable(textOf(editor)));
        PostMessageW(editor, WM_COMMAND, MAKEWPARAM(idExit, BN_CLICKED), 0);
        waitFor([&] { return !IsWindow(editor); });
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: drive_first_run <editor.exe> <step>...\n");
        return 2;
    }
    testing::startWatchdog("drive_first_run");
    std::vector<std::string> steps;
    for (int i = 2; i < argc; ++i) {
        steps.push_back(fromUtf16(std::wstring_view(argv[i])));
    }
    return drive(argv[1], steps);
}
