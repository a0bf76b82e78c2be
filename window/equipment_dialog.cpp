/*
 * Shows a modal list of equipment types and returns the one picked, with whether to pay for it.
 * chooseEquipment puts a dialogState on its stack, points `current` at it and runs its own message
 * loop until `done` is set; the window procedure and its helpers reach the state through that
 * pointer. The list is virtual: it holds only a row count and asks for each cell's text, so a row
 * number is an index into `types`, and sorting reorders that vector. `current` must be set before
 * the window is created and cleared only after it is destroyed.
 */
#include "window/equipment_dialog.h"

// <windows.h> must come before <commctrl.h>; only its messages and records
// are used: the units window has bound comctl32 before this opens.
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <exception>
#include <string>

#include "base/text.h"
#include "gui/message_box.h"
#include "report/equipment_choice.h"
#include "report/equipment_table.h"
#include "window/controls.h"
#include "window/units_layout.h"
#include "window/window_class.h"

namespace vorlitane {

namespace {

// Both tables are indexed by column, in the order of equipmentColumns().
constexpr std::array<int, equipmentColumnCount> columnWidths{40, 150, 110, 80, 44, 44, 52, 90};
constexpr std::array<bool, equipmentColumnCount> rightAligned{true, false, false, false, true, true, true, false};
constexpr DWORD dialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD dialogExStyle = WS_EX_DLGMODALFRAME;

// `picked` stays empty unless OK is pressed with a row chosen, so each other way to end the dialog
// reads as a cancel. `priceOf` points at the caller's function, which outlives the dialog because
// chooseEquipment blocks.
struct dialogState {
    std::vector<equipmentType> types;  // in the list's order
    const std::function<std::int64_t(const equipmentType&)>* priceOf = nullptr;
    HWND list = nullptr;
    HWND pay = nullptr;
    HWND ok = nullptr;
    std::size_t sortColumn = columnId;
    bool descending = false;
    bool done = false;
    std::optional<equipmentPick> picked;
};

// The one dialog open, on the window thread: it is modal.
dialogState* current = nullptr;

// The pointer leads into `types` and names another type once the vector is sorted, so it must not
// be kept across a sort. nullptr when no row is selected.
const equipmentType* chosenType() {
    const int row = ListView_GetNextItem(current->list, -1, LVNI_SELECTED);
    return row >= 0 && static_cast<std::size_t>(row) < current->types.size()
               ? &current->types[static_cast<std::size_t>(row)]
               : nullptr;
}

// Brings the price label and the OK button in line with the selection; without one the price is 0
// and OK is disabled.
void showChoice() {
    const equipmentType* type = chosenType();
    setText(current->pay, payLabel(type != nullptr ? (*current->priceOf)(*type) : 0));
    EnableWindow(current->ok, type != nullptr ? TRUE : FALSE);
}

void giveCellText(NMLVDISPINFOW& info) {
    LVITEMW& item = info.item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) {
        return;
    }
    // Set first, so that a row or column out of range shows as an empty cell.
    item.pszText[0] = L'\0';
    if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= current->types.size() || item.iSubItem < 0 ||
        static_cast<std::size_t>(item.iSubItem) >= equipmentColumnCount) {
        return;
    }
    const std::wstring text = toUtf16<wchar_t>(
        equipmentCells(current->types[static_cast<std::size_t>(item.iItem)])[static_cast<std::size_t>(item.iSubItem)]);
    // Cuts the text to the list's buffer, keeping room for the terminator: with cchTextMax 5, a
    // text of 6 characters gives min(6, 4) = 4, and the terminator goes to index 4.
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
    std::copy_n(text.begin(), length, item.pszText);
    item.pszText[length] = L'\0';
}

// A second click on the same column turns the order round; the chosen type
// stays chosen.
void sortBy(std::size_t column) {
    const equipmentType* chosen = chosenType();
    // The id is taken before the sort, since afterwards the pointer would lead to whatever type
    // moved into that place.
    const std::int64_t chosenId = chosen != nullptr ? chosen->id : -1;
    // From column 0 ascending, a click on column 1 sorts it ascending, a second click descending,
    // a third ascending again.
    current->descending = column == current->sortColumn && !current->descending;
    current->sortColumn = column;
    sortEquipment(current->types, column, current->descending);
    // The list keeps its selection by row number, which now belongs to another type. Index -1
    // clears the state of all rows before the chosen type's new row is selected.
    ListView_SetItemState(current->list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (std::size_t row = 0; row < current->types.size(); ++row) {
        if (current->types[row].id == chosenId) {
            ListView_SetItemState(current->list, static_cast<int>(row), LVIS_SELECTED | LVIS_FOCUSED,
                                  LVIS_SELECTED | LVIS_FOCUSED);
            ListView_EnsureVisible(current->list, static_cast<int>(row), FALSE);
        }
    }
    // The list does not know that its rows changed; redrawing makes it ask for the texts again.
    InvalidateRect(current->list, nullptr, TRUE);
}

// Runs inside CreateWindowExW, while chooseEquipment is still waiting for the window handle, so
// the controls are handed over through `current`.
void onCreate(HWND window) {
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    constexpr int margin = 8;
    constexpr int buttonTop = equipmentDialogHeight - margin - 26;
    current->list = addControl(
        window, font,
        {listViewClassName, "", WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA,
         margin, margin, equipmentDialogWidth - 2 * margin, buttonTop - 2 * margin, idEquipmentList,
         controlRole::none});
    current->pay = addControl(window, font,
                              {"BUTTON", payLabel(0), WS_TABSTOP | BS_AUTOCHECKBOX, margin, buttonTop + 2, 300, 22,
                               idPayPrestige, controlRole::none});
    // OK starts 2 * (80 + 8) = 176 from the right edge and Cancel 88, which leaves a gap of 8
    // between the two buttons.
    current->ok = addControl(window, font,
                             {"BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, equipmentDialogWidth - 2 * (80 + margin),
                              buttonTop, 80, 26, IDOK, controlRole::none});
    addControl(window, font,
               {"BUTTON", "Cancel", WS_TABSTOP, equipmentDialogWidth - 80 - margin, buttonTop, 80, 26, IDCANCEL,
                controlRole::none});
    // The window is still created without its list; chooseEquipment sees the null handle and gives
    // up.
    if (current->list == nullptr) {
        return;
    }
    ListView_SetExtendedListViewStyle(current->list, LVS_EX_FULLROWSELECT);
    for (std::size_t column = 0; column < equipmentColumnCount; ++column) {
        std::wstring title = toUtf16<wchar_t>(equipmentColumns()[column]);
        LVCOLUMNW heading{};
        heading.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        heading.fmt = rightAligned[column] ? LVCFMT_RIGHT : LVCFMT_LEFT;
        heading.cx = columnWidths[column];
        heading.pszText = title.data();
        heading.iSubItem = static_cast<int>(column);
        SendMessageW(current->list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&heading));
    }
    // Only the count goes to the list; the texts follow through LVN_GETDISPINFOW.
    ListView_SetItemCountEx(current->list, static_cast<int>(current->types.size()), 0);
    showChoice();
}

void onCommand(HWND window, int id) {
    if (id == IDOK) {
        // With no row chosen, OK does nothing and the dialog stays open.
        if (const equipmentType* type = chosenType()) {
            current->picked = equipmentPick{type->id, IsDlgButtonChecked(window, idPayPrestige) == BST_CHECKED};
            current->done = true;
        }
    } else if (id == IDCANCEL) {
        current->done = true;
    }
}

LRESULT onNotify(NMHDR& header) {
    // While the list is being created its handle is not stored yet, so what it sends then is
    // ignored here.
    if (header.hwndFrom != current->list) {
        return 0;
    }
    switch (header.code) {
    case LVN_GETDISPINFOW:
        giveCellText(reinterpret_cast<NMLVDISPINFOW&>(header));
        break;
    case LVN_ITEMCHANGED:
        showChoice();
        break;
    case LVN_COLUMNCLICK:
        sortBy(static_cast<std::size_t>(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem));
        break;
    default:
        break;
    }
    return 0;
}

LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that come when no dialog state is set get the default handling, as everything below
    // reads `current`.
    if (current == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_CREATE:
        onCreate(window);
        return 0;
    case WM_COMMAND:
        onCommand(window, LOWORD(wParam));
        return 0;
    case WM_NOTIFY:
        return onNotify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_CLOSE:
    case WM_DESTROY:
        // Closed, or taken down with its owner: a cancel.
        current->done = true;
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Drops a pick already made, so that a failure after OK still returns nothing.
void endFailed() {
    if (current != nullptr) {
        current->picked.reset();
        current->done = true;
    }
}

LRESULT CALLBACK equipmentDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // An exception must not cross into Windows' code; the dialog ends as
    // cancelled.
    try {
        return handleMessage(window, message, wParam, lParam);
    } catch (const std::exception& failure) {
        endFailed();
        showMessageBox(window, std::string("The command failed unexpectedly:\n") + failure.what(),
                       MB_OK | MB_ICONERROR);
    } catch (...) {
        endFailed();
        showMessageBox(window, "The command failed unexpectedly:\nunknown error", MB_OK | MB_ICONERROR);
    }
    return 0;
}

HWND createDialog(HWND owner) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    const std::wstring className = toUtf16<wchar_t>(equipmentDialogClassName);
    if (!registerWindowClass(module, className.c_str(), equipmentDialogProc)) {
        return nullptr;
    }
    // The layout's size is that of the client area; the caption and borders are added around it,
    // so the controls keep their full room.
    RECT frame{0, 0, equipmentDialogWidth, equipmentDialogHeight};
    AdjustWindowRectEx(&frame, dialogStyle, FALSE, dialogExStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Over the middle of its owner.
    RECT ownerFrame{};
    GetWindowRect(owner, &ownerFrame);
    // Never left of 0: an owner from 0 to 400 and a width of 600 give -100, which becomes 0.
    const int x = std::max<int>(0, (ownerFrame.left + ownerFrame.right - width) / 2);
    const int y = std::max<int>(0, (ownerFrame.top + ownerFrame.bottom - height) / 2);
    return CreateWindowExW(dialogExStyle, className.c_str(), toUtf16<wchar_t>(equipmentDialogTitle).c_str(),
                           dialogStyle, x, y, width, height, owner, nullptr, module, nullptr);
}

}  // namespace

// Takes its own copy of the types, so sorting leaves the caller's order alone. Returns nullopt on
// cancel, on failure and when the program quits.
std::optional<equipmentPick> chooseEquipment(HWND owner, std::vector<equipmentType> types,
                                             const std::function<std::int64_t(const equipmentType&)>& priceOf) {
    dialogState dialog;
    dialog.types = std::move(types);
    dialog.priceOf = &priceOf;
    current = &dialog;
    HWND window = createDialog(owner);
    if (window == nullptr || dialog.list == nullptr) {
        if (window != nullptr) {
            DestroyWindow(window);
        }
        current = nullptr;
        showMessageBox(owner, "Unable to show the equipment to choose from.", MB_OK | MB_ICONERROR);
        return std::nullopt;
    }
    // A disabled owner takes no mouse or keyboard input, which makes the dialog modal although the
    // loop serves all windows of the thread.
    EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOWNORMAL);
    SetFocus(dialog.list);
    MSG message;
    while (!dialog.done) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // 0 means WM_QUIT and -1 an error; both end the dialog without a pick.
        if (got <= 0) {
            // The program's own loop must see the quit too.
            if (got == 0) {
                PostQuitMessage(static_cast<int>(message.wParam));
            }
            dialog.picked.reset();
            break;
        }
        // Handles Tab, Enter and Esc; the latter two arrive as WM_COMMAND with IDOK and IDCANCEL.
        if (IsDialogMessageW(window, &message) == FALSE) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // The owner first, so that Windows hands it the activation back.
    EnableWindow(owner, TRUE);
    // The window is already gone when it was destroyed together with its owner.
    if (IsWindow(window) != FALSE) {
        DestroyWindow(window);
    }
    // Last, because WM_DESTROY still writes to the state, which ends with this function.
    current = nullptr;
    return dialog.picked;
}

}  // namespace vorlitane
