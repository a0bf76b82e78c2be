/*
 * Runs the units window: it builds the controls from the unitsControls table, turns their messages
 * into unitsEditor calls and shows what the editor hands back through unitsWindowScreen. All of it
 * shares the one `state`, where a null window handle means closed. resetUnitsWindow has to supply
 * the host first, because units() builds the editor from the host's pointers. Closing clears the
 * handles and rows but keeps the editor, so restore and undo also work with no window open. The
 * list stores no texts and asks for them by row index, so the rows kept in `state` have to match
 * the item count it was given.
 */
#include "window/units_window.h"

// <windows.h> must come before <commctrl.h>; only its messages and records
// are used, no function: comctl32 is bound by name when the window opens.
#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <vector>

#include "base/text.h"
#include "gui/bound_function.h"
#include "gui/message_box.h"
#include "report/equipment_choice.h"
#include "report/reports.h"
#include "window/controls.h"
#include "window/editor_commands.h"
#include "window/equipment_dialog.h"
#include "window/units_commands.h"
#include "window/units_layout.h"
#include "window/window_class.h"
#include "window/window_layout.h"

namespace vorlitane {

namespace {

// The columns' widths in pixels; numbers are right-aligned.
constexpr std::array<int, unitColumnCount> columnWidths{44, 150, 44, 60, 72, 44, 44, 150, 72, 110};
// Goes entry by entry with columnWidths and unitColumnTitles, so a new column needs a place in all
// three. Column 0 stays left-aligned because a list view ignores any other alignment for its first
// column.
constexpr std::array<bool, unitColumnCount> rightAligned{false, false, true,  true,  true,
                                                         true,  true,  false, false, false};

// Declared ahead because unitsState owns one, while its methods further down read `state`.
class unitsWindowScreen;

// Process-wide, written and read only on the window thread.
struct unitsState {
    // Its files and data pointers are dereferenced when units() first makes the editor, so they
    // must be set by then.
    unitsHost host;
    // Null while the window is closed. onCreate sets it, so it is already valid before
    // CreateWindowExW returns.
    HWND window = nullptr;
    HWND list = nullptr;
    std::array<HWND, unitsControls.size()> controls{};  // in unitsControls' order
    HWND lastFocus = nullptr;                           // given back when the window is active again
    // A copy, since the list asks for texts long after showRows has returned.
    std::vector<unitRow> rows;                          // what the list shows
    // Filled together with `rows`, index for index; this is how a list index becomes a slot.
    std::vector<std::int64_t> rowSlots;                 // the slot of each row, in list order
    // Stands before `editor`, which keeps a reference to it: members are destroyed in reverse
    // order, so the editor goes first.
    std::unique_ptr<unitsWindowScreen> screen;
    std::unique_ptr<unitsEditor> editor;
    std::optional<DWORD> listViewFailure;  // set once the binding was tried; 0: bound
    SIZE laidOut{};                        // the client size the controls are placed for
};

unitsState state;

// The result is usually a temporary, so a c_str() taken from it lasts only to the end of that
// statement.
std::wstring wide(std::string_view text) { return toUtf16<wchar_t>(text); }

// A message box disables its owner while it is open, so the units window is preferred and the main
// window serves only while there is none.
HWND boxOwner() { return state.window != nullptr ? state.window : state.host.mainWindow; }

int showBox(const std::string& text, UINT style) { return showMessageBox(boxOwner(), text, style); }

// The length Windows reports leaves out the terminator and may be larger than the real text, hence
// one extra character and the cut at the first NUL. For "12" the length is 2 and the buffer holds
// 3.
std::string textOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    return fromUtf16UpToNul(text.data(), text.size());
}

std::string controlText(int id) { return textOf(GetDlgItem(state.window, id)); }

// Only a text that changes is set: each new text costs a redraw, the
// window's title a synchronous one.
void setTextIfNew(HWND window, const std::string& text) {
    if (textOf(window) != text) {
        setText(window, text);
    }
}

void setControlText(int id, const std::string& text) { setTextIfNew(GetDlgItem(state.window, id), text); }

// Asks for the next selected row after `index`, starting at -1 so that row 0 is included. The set
// returns the slots in ascending order, whatever the order of the rows.
std::set<std::int64_t> selectedSlots() {
    std::set<std::int64_t> slots;
    int index = -1;
    while ((index = ListView_GetNextItem(state.list, index, LVNI_SELECTED)) >= 0) {
        if (static_cast<std::size_t>(index) < state.rowSlots.size()) {
            slots.insert(state.rowSlots[static_cast<std::size_t>(index)]);
        }
    }
    return slots;
}

// Shows `rows`, keeping the selected slots selected. The list holds no texts
// of its own: it asks for those of the rows it draws (LVN_GETDISPINFO), so a
// full save costs no more than the rows in sight.
void showRows(const std::vector<unitRow>& rows) {
    // Selection and focus are read before rowSlots is replaced, because the list knows only
    // indexes and the old vector gives them meaning. If the rows were slots 3, 7, 9 with index 1
    // selected, slot 7 is remembered; when the new rows are 7, 9, index 0 gets selected.
    const std::set<std::int64_t> selected = selectedSlots();
    const int focused = ListView_GetNextItem(state.list, -1, LVNI_FOCUSED);
    const std::int64_t focusedSlot =
        focused >= 0 && static_cast<std::size_t>(focused) < state.rowSlots.size() ? state.rowSlots[focused] : 0;
    // The new rows are in place before the list learns their count, since it may ask for a cell's
    // text as soon as it has the count.
    state.rows = rows;
    state.rowSlots.clear();
    for (const unitRow& row : rows) {
        state.rowSlots.push_back(row.slot);
    }
    // Unseen until it is all done: each change would redraw on its own.
    SendMessageW(state.list, WM_SETREDRAW, FALSE, 0);
    // Index -1 means every item. The old marks belong to indexes, which may now stand for other
    // units, so they are cleared before the slots' own marks are set again.
    ListView_SetItemState(state.list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // LVSICF_NOSCROLL keeps the scroll position, so a reload does not move the player's place in
    // the list.
    ListView_SetItemCountEx(state.list, static_cast<int>(rows.size()), LVSICF_NOSCROLL);
    // A remembered slot that is no longer among the rows matches nothing here and simply loses its
    // selection.
    for (std::size_t index = 0; index < rows.size(); ++index) {
        UINT itemState = selected.count(rows[index].slot) != 0 ? LVIS_SELECTED : 0;
        itemState |= rows[index].slot == focusedSlot ? LVIS_FOCUSED : 0;
        if (itemState != 0) {
            ListView_SetItemState(state.list, static_cast<int>(index), itemState, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }
    SendMessageW(state.list, WM_SETREDRAW, TRUE, 0);
    // Turning redraw back on does not paint what changed meanwhile, so the whole list is marked
    // for painting.
    InvalidateRect(state.list, nullptr, TRUE);
}

// A cell's text, as the list asks for it.
void giveCellText(NMLVDISPINFOW& info) {
    LVITEMW& item = info.item;
    // The list passes its own buffer in pszText, with room for cchTextMax characters including the
    // terminator. A request without text, or without room for one, is left untouched.
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) {
        return;
    }
    // Emptied first, so that an index outside the rows or columns yields a blank cell instead of
    // whatever the buffer held.
    item.pszText[0] = L'\0';
    if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= state.rows.size() || item.iSubItem < 0 ||
        static_cast<std::size_t>(item.iSubItem) >= unitColumnCount) {
        return;
    }
    const std::wstring text =
        wide(state.rows[static_cast<std::size_t>(item.iItem)].cells[static_cast<std::size_t>(item.iSubItem)]);
    // One character is kept for the terminator: with room for 260, a text of 300 is cut to 259.
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
    std::copy_n(text.begin(), length, item.pszText);
    item.pszText[length] = L'\0';
}

// The units commands' view of the window; before it opens, the boxes belong
// to the main window.
class unitsWindowScreen final : public unitsScreen {
public:
    void infoBox(const std::string& text) override { showBox(text, MB_OK | MB_ICONINFORMATION); }
    void errorBox(const std::string& text) override { showBox(text, MB_OK | MB_ICONERROR); }
    bool askYesNo(const std::string& text) override { return showBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES; }
    void setMainStatus(const std::string& text) override {
        if (state.host.setMainStatus) {
            state.host.setMainStatus(text);
        }
    }
    // The editor calls this after its reads even when restore or undo was started with the window
    // closed; then there is nothing to fill.
    void show(const shownSave& save) override {
        if (state.window == nullptr) {
            return;
        }
        // In "C:\PG\GAME.SV1" the last separator is at 5, so the name starts at 6. Without a
        // separator, npos + 1 wraps to 0 and the whole path is the name.
        const std::string name(save.path.substr(save.path.find_last_of("\\/") + 1));
        setTextIfNew(state.window, std::string(unitsWindowTitlePrefix) + name);
        showRows(save.rows);
        // Both value boxes take the save's values on every read, so a number typed but not yet set
        // is replaced.
        setControlText(idPrestigeValue, std::to_string(save.prestige));
        setControlText(idTurnValue, std::to_string(save.summary.currentTurn));
        // The & has to stay in the new text: it makes Alt+T go to the turn box, the next control
        // that takes the focus.
        setControlText(idTurnLabel, "&Turn (1 to " + std::to_string(save.summary.turnLimit) + "):");
        setControlText(idSaveSummary, name + ": " + summaryText(save.summary));
    }
    void showReadFailure(const std::string& path, const std::string& text) override {
        if (state.window == nullptr) {
            return;
        }
        const std::string name(path.substr(path.find_last_of("\\/") + 1));
        setTextIfNew(state.window, std::string(unitsWindowTitlePrefix) + name);
        // Rows and values of the save shown before are removed, so they cannot be taken for those
        // of the path now in the title.
        showRows({});
        setControlText(idPrestigeValue, "");
        setControlText(idTurnValue, "");
        std::string line = name + ": " + text;
        // The summary label is one line high, so the error's line breaks become spaces.
        std::replace(line.begin(), line.end(), '\n', ' ');
        setControlText(idSaveSummary, line);
    }
};

// Makes the screen and the editor on first use and returns the same editor until resetUnitsWindow
// drops it. The host's history goes in too, so that edits from here and from the main window are
// undone in one order.
unitsEditor& units() {
    if (!state.editor) {
        state.screen = std::make_unique<unitsWindowScreen>();
        state.editor =
            std::make_unique<unitsEditor>(*state.screen, *state.host.files, *state.host.data, state.host.history);
    }
    return *state.editor;
}

// comctl32 registers the list's class; bound by name at the first opening,
// so that the editor's start-up loads nothing for a window it may never show.
DWORD bindListView() {
    // A failure is remembered as well as a success, so later openings report the same code without
    // trying again.
    if (!state.listViewFailure) {
        using initFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
        // The module is not freed: the list's window class lives in it and is needed at every
        // later opening.
        HMODULE module = LoadLibraryW(wide(listViewLibrary).c_str());
        const auto init =
            module == nullptr ? nullptr : asFunction<initFunction>(GetProcAddress(module, "InitCommonControlsEx"));
        const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
        if (init == nullptr || init(&classes) == FALSE) {
            // Read at once, before another call can overwrite it. A code of 0 is replaced below,
            // because 0 in listViewFailure means bound.
            const DWORD code = GetLastError();
            state.listViewFailure = code == 0 ? ERROR_PROC_NOT_FOUND : code;
        } else {
            state.listViewFailure = 0;
        }
    }
    return *state.listViewFailure;
}

void placeControls(int width, int height) {
    // The first WM_SIZE brings the size the controls were made for.
    if (width == state.laidOut.cx && height == state.laidOut.cy) {
        return;
    }
    // A minimized window reports 0 by 0, which placeUnitsControl raises to 700 by 300. At that
    // size the panel starts at 300 - 128 = 172, the list is 684 by 156 and Close stands at 700 -
    // 88 = 612.
    state.laidOut = {width, height};
    for (std::size_t i = 0; i < unitsControls.size(); ++i) {
        if (state.controls[i] != nullptr) {
            const placement place = placeUnitsControl(unitsControls[i], width, height);
            MoveWindow(state.controls[i], place.x, place.y, place.width, place.height, TRUE);
        }
    }
}

void createListColumns() {
    ListView_SetExtendedListViewStyle(state.list, LVS_EX_FULLROWSELECT);
    for (std::size_t column = 0; column < unitColumnCount; ++column) {
        // A named string, because pszText wants a writable pointer that stays valid until the
        // message has been handled.
        std::wstring title = wide(unitColumnTitles[column]);
        LVCOLUMNW heading{};
        heading.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        heading.fmt = rightAligned[column] ? LVCFMT_RIGHT : LVCFMT_LEFT;
        heading.cx = columnWidths[column];
        heading.pszText = title.data();
        // giveCellText uses this number as the index into a row's cells, so it must equal the
        // position in unitColumnTitles.
        heading.iSubItem = static_cast<int>(column);
        SendMessageW(state.list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&heading));
    }
}

// Runs inside CreateWindowExW. The handle is stored first, so that a box shown from here on
// belongs to this window.
void onCreate(HWND window) {
    state.window = window;
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    RECT client{};
    GetClientRect(window, &client);
    // Noted before any control is made, so that placeControls can skip a first WM_SIZE of the same
    // size.
    state.laidOut = {client.right, client.bottom};
    for (std::size_t i = 0; i < unitsControls.size(); ++i) {
        const unitsControl& control = unitsControls[i];
        const placement place = placeUnitsControl(control, client.right, client.bottom);
        // The defaults describe a button; the other kinds replace both class and style.
        std::string_view className = "BUTTON";
        std::uint32_t style = WS_TABSTOP;
        switch (control.kind) {
        case unitsControlKind::list:
            className = listViewClassName;
            // LVS_OWNERDATA makes the list ask for texts through LVN_GETDISPINFO, which showRows
            // and giveCellText rely on. LVS_SHOWSELALWAYS keeps the selected units visible while
            // the focus is in a value box or on a button.
            style = WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA;
            break;
        case unitsControlKind::label:
            className = "STATIC";
            style = 0;
            break;
        case unitsControlKind::edit:
            className = "EDIT";
            style = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
            break;
        case unitsControlKind::dropDown:
            className = "COMBOBOX";
            // Without CBS_SORT the entries keep the order they are added in, which setChosenField
            // needs to turn an index into a field.
            style = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            break;
        case unitsControlKind::button:
            break;
        }
        const controlSpec described{className,   control.text, style,      place.x,          place.y,
                                    place.width, place.height, control.id, controlRole::none};
        HWND handle = addControl(window, font, described);
        state.controls[i] = handle;
        if (control.kind == unitsControlKind::list) {
            state.list = handle;
        }
    }
    HWND fields = GetDlgItem(window, idFieldChoice);
    for (const std::string_view choice : fieldChoices) {
        SendMessageW(fields, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(choice).c_str()));
    }
    // Preselects the first entry, so Set has a field from the start.
    SendMessageW(fields, CB_SETCURSEL, 0, 0);
    // A list that could not be made leaves state.list null, and createUnitsWindow then gives up on
    // the window.
    if (state.list != nullptr) {
        createListColumns();
    }
}

// An empty selection is passed on as it is: save-wide fields ignore the slots, and for the other
// commands the editor has its own answer.
void runCommand(const unitsCommand& command) {
    const std::set<std::int64_t> chosen = selectedSlots();
    const std::vector<std::int64_t> slots(chosen.begin(), chosen.end());
    units().run(command, slots);
}

// Must keep the order of fieldChoices, as the chosen entry's index is used directly: index 2,
// "Fuel", gives assignedField::fuel.
constexpr std::array<assignedField, 4> fieldOrder{assignedField::strength, assignedField::experience,
                                                  assignedField::fuel, assignedField::ammo};

void setChosenField() {
    const LRESULT chosen = SendMessageW(GetDlgItem(state.window, idFieldChoice), CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL returns -1 when nothing is chosen; that, or an index past the four entries,
    // falls back to strength.
    const assignedField field = fieldOrder[chosen >= 0 && chosen < 4 ? static_cast<std::size_t>(chosen) : 0];
    runCommand(unitsCommand::unitField(field, controlText(idFieldValue)));
}

// The choice within the selection's one class, then the command's own
// preview and question, as every other command.
void changeEquipment() {
    const std::set<std::int64_t> chosen = selectedSlots();
    const std::vector<std::int64_t> slots(chosen.begin(), chosen.end());
    const shownSave& shown = units().shown();
    if (shown.bytes.empty() || slots.empty()) {
        // No save or no unit: the command's own boxes say so.
        units().run(unitsCommand::equipment(0, false), slots);
        return;
    }
    gameData& data = *state.host.data;
    // Works on the bytes the window shows, not on a new read of the file, so choices and prices
    // fit the rows the player selected from. `save` has to outlive the dialog, whose price
    // callback refers to it.
    const auto save = validateSave(shown.bytes, data);
    if (!save) {
        showBox(std::string(readFailedText) + save.err().text(), MB_OK | MB_ICONERROR);
        return;
    }
    auto choice = equipmentChoiceFor(*save, slots, data);
    if (!choice) {
        showBox(choice.err().text(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const auto picked = chooseEquipment(state.window, std::move(choice->types), [&](const equipmentType& type) {
        return choicePrice(*save, slots, type, data);
    });
    // Nothing runs without a pick, nor when the window was closed while the dialog was up.
    if (picked && state.window != nullptr) {
        units().run(unitsCommand::equipment(picked->typeID, picked->pay), slots);
    }
}

void onCommand(int id) {
    switch (id) {
    case idChangeEquipment:
        changeEquipment();
        break;
    case idUnitHealToExperience:
    case idUnitHealToTen:
    case idUnitGiveExperience:
    case idUnitRefuelRearm:
    case idUnitRevive:
        // The five ids run from 301 to 305 in the order of unitActions: 303, Give 500 XP, becomes
        // index 2, actionGiveExperience. A new button between them must be matched in that array.
        runCommand(unitsCommand::unitAction(unitActions[static_cast<std::size_t>(id - idUnitHealToExperience)]));
        break;
    case idSetField:
        setChosenField();
        break;
    case idSetPrestigeValue:
        // The text goes on as typed; reading it as a number is left to the command.
        runCommand(unitsCommand::saveField(assignedField::prestige, controlText(idPrestigeValue)));
        break;
    case idSetTurnValue:
        runCommand(unitsCommand::saveField(assignedField::turn, controlText(idTurnValue)));
        break;
    case idRestoreOriginal:
        units().restoreOriginal(units().shown().path);
        break;
    case idUndoEdit:
        units().undoLast(units().shown().path);
        break;
    case idReload:
        units().reload();
        break;
    // IsDialogMessageW sends IDOK for Enter, although no control in the table has that id. With
    // the focus outside the three value boxes nothing happens.
    case IDOK: {
        // Enter in a value box sets that value.
        const int focused = GetDlgCtrlID(GetFocus());
        if (focused == idFieldValue) {
            setChosenField();
        } else if (focused == idPrestigeValue) {
            onCommand(idSetPrestigeValue);
        } else if (focused == idTurnValue) {
            onCommand(idSetTurnValue);
        }
        break;
    }
    case idCloseUnits:
        // WM_DESTROY is handled before this returns, so state.window is null afterwards.
        DestroyWindow(state.window);
        break;
    default:
        break;
    }
}

LRESULT onNotify(NMHDR& header) {
    if (header.hwndFrom == state.list && header.code == LVN_GETDISPINFOW) {
        giveCellText(reinterpret_cast<NMLVDISPINFOW&>(header));
        return 0;
    }
    // Ctrl+A selects every unit, as in Explorer's lists.
    if (header.hwndFrom == state.list && header.code == LVN_KEYDOWN &&
        reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == 'A' && GetKeyState(VK_CONTROL) < 0) {
        // Index -1 applies the state to every item in one call.
        ListView_SetItemState(state.list, -1, LVIS_SELECTED, LVIS_SELECTED);
    }
    return 0;
}

LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        onCreate(window);
        return 0;
    case WM_SIZE:
        placeControls(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_GETMINMAXINFO: {
        // The minimum is a client size, while Windows wants that of the whole frame. The adjusted
        // rectangle starts at negative coordinates, so its width is right minus left: with borders
        // of 8 pixels, 708 - (-8) = 716.
        RECT frame{0, 0, unitsMinimumClientWidth, unitsMinimumClientHeight};
        AdjustWindowRectEx(&frame, unitsWindowStyle, FALSE, 0);
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
        limits.ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
        return 0;
    }
    case WM_ACTIVATE:
        // A plain window forgets its focus; the keyboard stays where it was.
        if (LOWORD(wParam) == WA_INACTIVE) {
            state.lastFocus = GetFocus();
        } else {
            // IsChild guards against a remembered control that no longer belongs to this window;
            // the list takes the focus then, as it does at the first activation.
            SetFocus(state.lastFocus != nullptr && IsChild(window, state.lastFocus) ? state.lastFocus : state.list);
        }
        return 0;
    case WM_COMMAND:
        // The notification code in the high word is ignored. That works because the value boxes
        // and the field choice, which report changes as they happen, have ids without a case in
        // onCommand.
        onCommand(LOWORD(wParam));
        return 0;
    case WM_NOTIFY:
        return onNotify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_DESTROY:
        // From here on every null check treats the window as closed. The editor is kept but
        // forgets its shown save, so the next opening starts with a fresh read.
        state.window = nullptr;
        state.list = nullptr;
        state.controls = {};
        state.lastFocus = nullptr;
        state.laidOut = {};
        state.rowSlots.clear();
        state.rows.clear();
        // There is no editor yet when the window goes down before the first use of units().
        if (state.editor) {
            state.editor->close();
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK unitsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // An exception must not cross into Windows' code.
    try {
        // The bad_alloc handler must precede the one for std::exception, its base class, or it
        // would not be reached.
        return handleMessage(window, message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        showBox("Not enough memory to finish this command.", MB_OK | MB_ICONERROR);
    } catch (const std::exception& failure) {
        showBox(std::string("The command failed unexpectedly:\n") + failure.what(), MB_OK | MB_ICONERROR);
    } catch (...) {
        showBox("The command failed unexpectedly:\nunknown error", MB_OK | MB_ICONERROR);
    }
    return 0;
}

bool createUnitsWindow() {
    // Bound before the window is created, because onCreate needs the list's class to be registered
    // already.
    if (const DWORD failure = bindListView(); failure != 0) {
        showBox(std::string(listViewFailedText) + windowsErrorDetail(systemWindowsError(failure)) + ").",
                MB_OK | MB_ICONERROR);
        return false;
    }
    HINSTANCE module = GetModuleHandleW(nullptr);
    const std::wstring className = wide(unitsWindowClassName);
    if (!registerWindowClass(module, className.c_str(), unitsWindowProc)) {
        showBox("Unable to create the units window.", MB_OK | MB_ICONERROR);
        return false;
    }
    // The style has no WS_VISIBLE, so the window stays hidden until openUnitsWindow has read a
    // save into it.
    HWND window = CreateWindowExW(0, className.c_str(), wide(unitsWindowTitlePrefix).c_str(), unitsWindowStyle,
                                  CW_USEDEFAULT, CW_USEDEFAULT, unitsWindowWidth, unitsWindowHeight,
                                  state.host.mainWindow, nullptr, module, nullptr);
    // onCreate has already run by now, so a null list means that control failed. The half-made
    // window is destroyed before the box appears, which makes the main window the box's owner.
    if (window == nullptr || state.list == nullptr) {
        if (window != nullptr) {
            DestroyWindow(window);
        }
        showBox("Unable to create the units window.", MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

bool isTypedInto(HWND control) {
    // Sixteen characters are enough: a longer class name arrives cut off and still cannot equal
    // "Edit".
    wchar_t name[16] = {};
    GetClassNameW(control, name, 16);
    return lstrcmpiW(name, L"Edit") == 0 && (GetWindowLongW(control, GWL_STYLE) & ES_READONLY) == 0;
}

}  // namespace

void resetUnitsWindow(unitsHost host) {
    // Destroyed while the old state is still in place, because the WM_DESTROY handler clears that
    // state and closes its editor.
    if (state.window != nullptr) {
        DestroyWindow(state.window);
    }
    // Carried over because the library stays loaded for the whole process, whichever host is set.
    const std::optional<DWORD> binding = state.listViewFailure;
    state = unitsState{};
    state.host = std::move(host);
    state.listViewFailure = binding;
}

void openUnitsWindow(const std::string& selectedPath) {
    if (selectedPath.empty()) {
        showBox(std::string(noSelectionText), MB_OK | MB_ICONERROR);
        return;
    }
    // An open window is brought back, even from minimized, and reads the selection again. If that
    // read fails the window stays, unlike at a first opening.
    if (state.window != nullptr) {
        ShowWindow(state.window, SW_RESTORE);
        SetActiveWindow(state.window);
        units().open(selectedPath);
        return;
    }
    if (!createUnitsWindow()) {
        return;
    }
    if (!units().open(selectedPath)) {
        // The window is still hidden here, so after a failed read the player sees only the
        // editor's box.
        DestroyWindow(state.window);
        return;
    }
    ShowWindow(state.window, SW_SHOWNORMAL);
    SetFocus(state.list);
}

// Needs no open window: units() makes the editor if necessary, and the boxes then belong to the
// main window.
void restoreOriginalSave(const std::string& selectedPath) { units().restoreOriginal(selectedPath); }

void undoLastEdit(const std::string& selectedPath) { units().undoLast(selectedPath); }

void followSelection(const std::string& selectedPath) {
    // An empty selection leaves the save on show as it is.
    if (state.window != nullptr && !selectedPath.empty()) {
        units().follow(selectedPath);
    }
}

// For the message loop, before it translates and dispatches: true means the message is used up.
bool handleEditorKeys(MSG& message) {
    // GA_ROOT climbs from the focused control to its top-level window. Message boxes and the
    // equipment dialog are roots of their own, so the shortcuts do nothing there.
    HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    const bool ours = root != nullptr && (root == state.host.mainWindow || root == state.window);
    if (ours && message.message == WM_KEYDOWN) {
        const unsigned item =
            shortcutItem(static_cast<unsigned>(message.wParam), GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0);
        // In a box being typed into, Ctrl+Z takes back the typing, as everywhere.
        if (item != 0 && !(item == idUndoItem && isTypedInto(message.hwnd))) {
            // Sent as the system-menu command, so key and menu item take the same path through the
            // main window, even when the key was pressed in the units window.
            SendMessageW(state.host.mainWindow, WM_SYSCOMMAND, item, 0);
            return true;
        }
    }
    // Gives the units window Tab, the Alt letters, Enter and Esc as in a dialog. The main window's
    // messages are never passed to it.
    return state.window != nullptr && root == state.window && IsDialogMessageW(state.window, &message) != FALSE;
}

// Null while the window is closed.
HWND unitsWindow() { return state.window; }

}  // namespace vorlitane
