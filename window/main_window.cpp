/*
 * Runs the main window: start-up fills the shared state below, the window procedure turns messages
 * into calls on `commands`, and the message loop feeds it until the quit message. The commands
 * answer through windowScreen, which writes to the controls in `handles` and opens the file
 * dialog. The undo history is handed to both the commands and the units window, so either one sees
 * the other's writes. State has to be set before the window is created, because the first messages
 * arrive while CreateWindowExW is still running.
 */
#include "window/main_window.h"

#include <exception>
#include <new>
#include <optional>

#include "base/text.h"
#include "gui/message_box.h"
#include "window/button_label.h"
#include "window/control_ids.h"
#include "window/controls.h"
#include "window/editor_commands.h"
#include "window/file_dialog.h"
#include "window/units_layout.h"
#include "window/units_window.h"
#include "window/window_layout.h"

namespace vorlitane {

namespace {

// Process-wide, written and read only on the window thread.
struct windowHandles {
    HWND mainWindow = nullptr;
    HGDIOBJ guiFont = nullptr;
    HWND pathEdit = nullptr;
    HWND statusLabel = nullptr;
};

windowHandles handles;

// The commands' view of the window.
class windowScreen final : public editorScreen {
public:
    void infoBox(const std::string& text) override { vorlitane::infoBox(text); }
    void errorBox(const std::string& text) override { vorlitane::errorBox(text); }
    void setPathText(const std::string& text) override { setText(handles.pathEdit, text); }
    void setStatusText(const std::string& text) override { setText(handles.statusLabel, text); }
    fileChoice chooseFile() override { return dialog->choose(handles.mainWindow); }

    // Starts as the program's dialog; startEditor points it at the one it was given, which must
    // outlive the window.
    fileDialog* dialog = &systemFileDialog();
};

windowScreen screen;
// The writes of this session, which both windows undo.
undoHistory history;
// Empty until startEditor fills it. The handlers below dereference it without a check, so no
// command may reach the window procedure before then.
std::optional<editor> commands;

void showBox(const std::string& text, UINT icon) { showMessageBox(handles.mainWindow, text, MB_OK | icon); }

void onCreate(HWND window) {
    // Controls need their parent before CreateWindowExW has returned it.
    handles.mainWindow = window;
    // A stock object belongs to Windows, so nothing here has to delete it.
    handles.guiFont = GetStockObject(DEFAULT_GUI_FONT);
    const controlHandles controls = createControls(window, handles.guiFont);
    handles.pathEdit = controls.pathEdit;
    handles.statusLabel = controls.statusLabel;
    // The units window and the restore are reached through the system menu,
    // which leaves the window's own face as it is.
    if (HMENU menu = GetSystemMenu(window, FALSE); menu != nullptr) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        // The text is widened one char at a time, which is right for ASCII only. The temporary
        // string lives until AppendMenuW returns.
        AppendMenuW(menu, MF_STRING, idUnitsItem, std::wstring(unitsItemText.begin(), unitsItemText.end()).c_str());
        AppendMenuW(menu, MF_STRING, idRestoreItem,
                    std::wstring(restoreItemText.begin(), restoreItemText.end()).c_str());
        AppendMenuW(menu, MF_STRING, idUndoItem, std::wstring(undoItemText.begin(), undoItemText.end()).c_str());
    }
}

constexpr std::string_view outOfMemoryText = "Not enough memory to finish this command.";
constexpr std::string_view unexpectedFailureText = "The command failed unexpectedly:\n";

void onCommand(HWND window, int controlId) {
    if (controlId == idBrowse) {
        commands->browse();
        // The units window is told the selected path after the file dialog closes, whatever the
        // dialog's outcome was.
        followSelection(commands->selectedPath());
    } else if (controlId == idExit) {
        DestroyWindow(window);
    } else if (controlId >= idSetPrestige && controlId <= idResetTurn) {
        // Every id from idSetPrestige to idResetTurn is taken for an edit, so a control with
        // another purpose needs an id outside that range.
        commands->executeAction(controlId);
        followSelection(commands->selectedPath());
    }
}

// The items the editor added to the system menu; false for the system's own.
bool onSystemCommand(WPARAM item) {
    // Windows uses the low four bits of a WM_SYSCOMMAND wParam for itself, so they are masked off
    // before comparing: 0xF012 becomes 0xF010. The ids of the added items must therefore have
    // those four bits clear, or their cases would not match.
    switch (item & 0xFFF0) {
    case idUnitsItem:
        openUnitsWindow(commands->selectedPath());
        return true;
    case idRestoreItem:
        restoreOriginalSave(commands->selectedPath());
        return true;
    case idUndoItem:
        undoLastEdit(commands->selectedPath());
        return true;
    default:
        return false;
    }
}

LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        onCreate(window);
        return 0;
    case WM_DESTROY:
        // Makes GetMessageW return 0, which ends runMessageLoop.
        PostQuitMessage(0);
        return 0;
    case WM_COMMAND:
        // Only the id counts: neither the notification code nor the sender.
        onCommand(window, LOWORD(wParam));
        return 0;
    case WM_SYSCOMMAND:
        if (onSystemCommand(wParam)) {
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_NOTIFY:
        // The bool says whether the notification was dealt with; `drawn` is then the answer
        // Windows must get, which need not be 0.
        if (LRESULT drawn = 0; drawButtonLabel(*reinterpret_cast<const NMHDR*>(lParam), drawn)) {
            return drawn;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The box for what escaped a command. Short of memory even the box may fail;
// then only a beep is left.
void reportEscaped(std::string_view text, const char* detail) noexcept {
    try {
        // Joining the strings allocates and can throw as well. The function is noexcept, so an
        // exception leaving it would end the program; hence the catch around the box.
        errorBox(std::string(text) + detail);
    } catch (...) {
        MessageBeep(MB_ICONERROR);
    }
}

}  // namespace

HWND mainWindow() { return handles.mainWindow; }

void infoBox(const std::string& text) { showBox(text, MB_ICONINFORMATION); }

void errorBox(const std::string& text) { showBox(text, MB_ICONERROR); }

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // An exception must not cross into Windows' code: it ends as an error box.
    try {
        return handleMessage(window, message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        reportEscaped(outOfMemoryText, "");
    } catch (const std::exception& failure) {
        reportEscaped(unexpectedFailureText, failure.what());
    } catch (...) {
        reportEscaped(unexpectedFailureText, "unknown error");
    }
    return 0;
}

HWND startEditor(gameData& data, fileSystem& files, fileDialog& dialog) {
    handles = windowHandles{};
    screen.dialog = &dialog;
    history = undoHistory{};
    commands.emplace(screen, files, data, &history);
    const auto setStatus = [](const std::string& text) { setText(handles.statusLabel, text); };
    // The units window gets its files, data and history now but no owner yet; the second call
    // below repeats this with the created window.
    resetUnitsWindow({nullptr, &files, &data, &history, setStatus});

    // Checked before any window exists, so a failure shows an ownerless box and start-up stops
    // there.
    if (const auto loaded = data.loadEquipment(); !loaded) {
        errorBox(std::string(equipmentFailedText) + loaded.err().text());
        return nullptr;
    }

    HINSTANCE module = GetModuleHandleW(nullptr);
    const std::wstring className = toUtf16<wchar_t>(mainWindowClassName);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXW);
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one stands in for a brush.
    // NOLINTNEXTLINE(performance-no-int-to-ptr): how Windows takes it
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = className.c_str();
    if (RegisterClassExW(&windowClass) == 0) {
        errorBox(std::string(registerFailedText));
        return nullptr;
    }

    const std::wstring title = toUtf16<wchar_t>(mainWindowTitle);
    HWND window = CreateWindowExW(0, className.c_str(), title.c_str(), mainWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  mainWindowWidth, mainWindowHeight, nullptr, nullptr, module, nullptr);
    if (window == nullptr) {
        errorBox(std::string(createFailedText));
        return nullptr;
    }
    handles.mainWindow = window;
    resetUnitsWindow({window, &files, &data, &history, setStatus});
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}

void runMessageLoop() {
    MSG message{};
    // GetMessageW returns 0 for the quit message and -1 for an error. Comparing with > 0 ends the
    // loop on both, where a plain truth test would spin on -1.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A key handled here is used up: it must not be translated or dispatched as well, or the
        // focused control would act on it too.
        if (handleEditorKeys(message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void runEditor(gameData& data, fileSystem& files, fileDialog& dialog) {
    // On nullptr the error box has already been shown, and no quit message would come to end a
    // loop.
    if (startEditor(data, files, dialog) != nullptr) {
        runMessageLoop();
    }
}

}  // namespace vorlitane
