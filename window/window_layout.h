#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "window/control_ids.h"

// How the editor window looks: its class and frame, its twelve controls in
// pixels of the client area, the message boxes and the file dialog. Plain data
// with no Windows types, so that the layout can be checked without a window.
namespace vorlitane {

inline constexpr std::string_view mainWindowClassName = "Vorlitane_PanzerGeneral_Editor_Class";
inline constexpr std::string_view mainWindowTitle = "Panzer General Save Editor - Vorlitane";
// WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX: a fixed frame with close and
// minimize boxes only.
inline constexpr std::uint32_t mainWindowStyle = 0x00CA0000;
inline constexpr int mainWindowWidth = 488;
inline constexpr int mainWindowHeight = 322;

inline constexpr std::string_view equipmentFailedText = "Equipment data could not be loaded: ";
inline constexpr std::string_view registerFailedText = "Unable to register editor window.";
inline constexpr std::string_view createFailedText = "Unable to create editor window.";

inline constexpr std::string_view initialStatusText = "Select a save file. Original backup created on first edit.";

struct editButton {
    int id;
    std::string_view label;
    int column;
    int row;
};

// Two columns of four rows in creation order, which is not id order.
inline constexpr std::array<editButton, 7> editButtons{{
    {idSetPrestige, "Set Prestige to 50,000", 0, 0},
    {idResetTurn, "Reset Current Turn to 1", 1, 0},
    {idHealToExperience, "Heal to XP Maximum", 0, 1},
    {idHealToTen, "Heal to Strength 10", 1, 1},
    {idGiveExperience, "Give All Units 500 XP", 0, 2},
    {idRefuelRearm, "Refuel & Rearm All Units", 1, 2},
    {idReviveDestroyed, "Revive Destroyed Units", 0, 3},
}};

// Which of the controls the program writes to later.
enum class controlRole { none, pathEdit, statusLabel };

struct controlSpec {
    std::string_view className;
    std::string_view text;
    std::uint32_t style;  // WS_CHILD and WS_VISIBLE come on top
    int x;
    int y;
    int width;
    int height;
    int id;
    controlRole role;
};

inline constexpr std::uint32_t pushButtonStyle = 0x10000;       // WS_TABSTOP
inline constexpr std::uint32_t pathEditStyle = 0x800880;        // WS_BORDER | ES_READONLY | ES_AUTOHSCROLL
inline constexpr std::uint32_t childVisibleStyle = 0x50000000;  // WS_CHILD | WS_VISIBLE

constexpr controlSpec editButtonControl(const editButton& button) {
    return {"BUTTON", button.label, pushButtonStyle, button.column * 228 + 18, button.row * 35 + 77,
            218,      27,           button.id,       controlRole::none};
}

// The twelve controls in creation order.
inline constexpr std::array<controlSpec, 12> mainWindowControls{{
    {"STATIC", "Panzer General save file:", 0, 18, 11, 452, 20, 0, controlRole::none},
    {"EDIT", "", pathEditStyle, 18, 34, 344, 25, 0, controlRole::pathEdit},
    {"BUTTON", "Browse...", pushButtonStyle, 370, 34, 94, 25, idBrowse, controlRole::none},
    editButtonControl(editButtons[0]),
    editButtonControl(editButtons[1]),
    editButtonControl(editButtons[2]),
    editButtonControl(editButtons[3]),
    editButtonControl(editButtons[4]),
    editButtonControl(editButtons[5]),
    editButtonControl(editButtons[6]),
    {"STATIC", initialStatusText, 0, 18, 220, 448, 22, 0, controlRole::statusLabel},
    {"BUTTON", "Exit", pushButtonStyle, 18, 249, 92, 28, idExit, controlRole::none},
}};

inline constexpr std::string_view fileDialogTitle = "Select a Panzer General saved game";
// Two pairs of display text and pattern, each text NUL-terminated, and one
// more NUL at the end (the literal's own): 53 code units.
inline constexpr char16_t fileDialogFilter[] = u"Saved games (GAME.SV*)\0GAME.SV*\0All files (*.*)\0*.*\0";
inline constexpr std::size_t fileDialogFilterLength = sizeof(fileDialogFilter) / sizeof(char16_t);
// Room for long paths; the buffer starts all zero for every dialog.
inline constexpr std::size_t fileDialogBufferLength = 32768;
// OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR
inline constexpr std::uint32_t fileDialogFlags = 0x81808;

}  // namespace vorlitane
