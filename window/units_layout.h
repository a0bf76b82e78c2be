#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// How the units window looks and is reached: the main window's system-menu
// items and their shortcuts, the window's frame, its controls and where they
// go as the window is resized. Plain data with no Windows types.
namespace vorlitane {

// Items the editor adds to the main window's system menu. Multiples of 16
// below 0xF000: Windows uses the low four bits of WM_SYSCOMMAND's wParam.
inline constexpr unsigned idUnitsItem = 0x0110;
inline constexpr unsigned idRestoreItem = 0x0120;
inline constexpr unsigned idUndoItem = 0x0130;
// The texts, each with its shortcut after the tab, as menus show one.
inline constexpr std::u16string_view unitsItemText = u"Units...\tCtrl+U";
inline constexpr std::u16string_view restoreItemText = u"Restore the original...\tCtrl+R";
inline constexpr std::u16string_view undoItemText = u"Undo the last edit...\tCtrl+Z";

// The system-menu item a key pressed in the editor's windows stands for; 0
// for any other key. Ctrl plus the letter, without Alt (AltGr is Ctrl+Alt).
constexpr unsigned shortcutItem(unsigned virtualKey, bool control, bool alt) {
    if (!control || alt) {
        return 0;
    }
    switch (virtualKey) {
    case 'U':
        return idUnitsItem;
    case 'R':
        return idRestoreItem;
    case 'Z':
        return idUndoItem;
    default:
        return 0;
    }
}

inline constexpr std::string_view unitsWindowClassName = "Vorlitane_PanzerGeneral_Units_Class";
// "Units - GAME.SV1"
inline constexpr std::string_view unitsWindowTitlePrefix = "Units - ";
// WS_OVERLAPPEDWINDOW: sizing border, maximize box, owned by the main window.
inline constexpr std::uint32_t unitsWindowStyle = 0x00CF0000;
inline constexpr int unitsWindowWidth = 740;
inline constexpr int unitsWindowHeight = 520;
// The smallest client area in which every control keeps its place.
inline constexpr int unitsMinimumClientWidth = 700;
inline constexpr int unitsMinimumClientHeight = 300;

inline constexpr std::string_view listViewClassName = "SysListView32";
inline constexpr std::string_view listViewLibrary = "comctl32.dll";
inline constexpr std::string_view listViewFailedText = "The list of units cannot be shown (Windows error ";

inline constexpr int idUnitsList = 300;
inline constexpr int idUnitHealToExperience = 301;
inline constexpr int idUnitHealToTen = 302;
inline constexpr int idUnitGiveExperience = 303;
inline constexpr int idUnitRefuelRearm = 304;
inline constexpr int idUnitRevive = 305;
inline constexpr int idFieldChoice = 310;
inline constexpr int idFieldValue = 311;
inline constexpr int idSetField = 312;
inline constexpr int idPrestigeValue = 313;
inline constexpr int idSetPrestigeValue = 314;
inline constexpr int idTurnLabel = 315;
inline constexpr int idTurnValue = 316;
inline constexpr int idSetTurnValue = 317;
inline constexpr int idChangeEquipment = 318;
inline constexpr int idRestoreOriginal = 320;
inline constexpr int idReload = 321;
inline constexpr int idSaveSummary = 322;
inline constexpr int idUndoEdit = 323;
inline constexpr int idCloseUnits = 2;  // IDCANCEL: Esc closes the window too

// The field box's entries, in the order of assignedField's unit fields.
inline constexpr std::array<std::string_view, 4> fieldChoices{"Strength (1 to 15)", "Experience (0 to 500)",
                                                              "Fuel (0 to full, or full)", "Ammo (0 to full, or full)"};

enum class unitsControlKind { list, button, label, edit, dropDown };

// A control below the list keeps its distance to the bottom edge; the list
// grows with the window, and the summary and Close keep theirs to the right.
struct unitsControl {
    unitsControlKind kind;
    std::string_view text;
    int id;
    int x;
    int row;  // 0..3 from the top of the panel below the list; -1: the list
    int width;
};

inline constexpr int unitsMargin = 8;
inline constexpr int unitsRowHeight = 26;
inline constexpr int unitsRowStep = 32;
inline constexpr int unitsPanelHeight = 4 * unitsRowStep;
// Widths that stretch: the list's and the summary's.
inline constexpr int stretches = 0;

inline constexpr std::array<unitsControl, 24> unitsControls{{
    {unitsControlKind::list, "", idUnitsList, unitsMargin, -1, stretches},
    {unitsControlKind::label, "Selected units:", 0, 8, 0, 92},
    {unitsControlKind::button, "Heal to &XP Maximum", idUnitHealToExperience, 104, 0, 132},
    {unitsControlKind::button, "Heal to Strength &10", idUnitHealToTen, 242, 0, 132},
    {unitsControlKind::button, "Give &500 XP", idUnitGiveExperience, 380, 0, 96},
    {unitsControlKind::button, "Re&fuel && Rearm", idUnitRefuelRearm, 482, 0, 112},
    {unitsControlKind::button, "Re&vive", idUnitRevive, 600, 0, 92},
    {unitsControlKind::label, "Set &field:", 0, 8, 1, 92},
    {unitsControlKind::dropDown, "", idFieldChoice, 104, 1, 170},
    {unitsControlKind::label, "to", 0, 282, 1, 20},
    {unitsControlKind::edit, "", idFieldValue, 306, 1, 68},
    {unitsControlKind::button, "&Set", idSetField, 380, 1, 96},
    {unitsControlKind::button, "Change Equip&ment...", idChangeEquipment, 482, 1, 150},
    {unitsControlKind::label, "&Prestige (0 to 50000):", 0, 8, 2, 136},
    {unitsControlKind::edit, "", idPrestigeValue, 148, 2, 68},
    {unitsControlKind::button, "Set Prestige", idSetPrestigeValue, 222, 2, 96},
    {unitsControlKind::label, "&Turn:", idTurnLabel, 330, 2, 100},
    {unitsControlKind::edit, "", idTurnValue, 434, 2, 46},
    {unitsControlKind::button, "Set Turn", idSetTurnValue, 486, 2, 96},
    {unitsControlKind::button, "Re&load", idReload, 600, 2, 92},
    {unitsControlKind::button, "&Restore the Original...", idRestoreOriginal, 8, 3, 150},
    {unitsControlKind::button, "&Undo Last Edit...", idUndoEdit, 164, 3, 120},
    {unitsControlKind::label, "", idSaveSummary, 292, 3, stretches},
    {unitsControlKind::button, "Close", idCloseUnits, -88, 3, 80},
}};

// The dialog of "Change Equipment...": a fixed frame, the equipment of the
// selection's class in a list, the pay box, OK and Cancel.
inline constexpr std::string_view equipmentDialogClassName = "Vorlitane_PanzerGeneral_Equipment_Class";
inline constexpr std::string_view equipmentDialogTitle = "Change Equipment";
inline constexpr int equipmentDialogWidth = 640;  // client area
inline constexpr int equipmentDialogHeight = 360;
inline constexpr int idEquipmentList = 330;
inline constexpr int idPayPrestige = 331;

struct placement {
    int x;
    int y;
    int width;
    int height;
};

// Where `control` goes in a client area of `width` by `height` (never below
// the minimum). A negative x counts from the right edge.
constexpr placement placeUnitsControl(const unitsControl& control, int width, int height) {
    width = width < unitsMinimumClientWidth ? unitsMinimumClientWidth : width;
    height = height < unitsMinimumClientHeight ? unitsMinimumClientHeight : height;
    const int panelTop = height - unitsPanelHeight;
    if (control.row < 0) {
        return {unitsMargin, unitsMargin, width - 2 * unitsMargin, panelTop - 2 * unitsMargin};
    }
    const int y = panelTop + control.row * unitsRowStep;
    const int x = control.x < 0 ? width + control.x : control.x;
    const int controlWidth = control.width == stretches ? width - x - 96 : control.width;
    // Labels sit on the buttons' text line.
    const int top = control.kind == unitsControlKind::label ? y + 5 : y;
    const int controlHeight = control.kind == unitsControlKind::label      ? 18
                              : control.kind == unitsControlKind::dropDown ? 200
                                                                           : unitsRowHeight;
    return {x, top, controlWidth, controlHeight};
}

}  // namespace vorlitane
