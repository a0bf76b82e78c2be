#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/file_system.h"
#include "savegame/game_data.h"
#include "window/undo_history.h"

// The units window: every unit of the selected save in a list, single edits
// with a preview, and putting the original back. Opened from the main
// window's system menu or its shortcut; modeless, so the main window stays
// usable. Nothing of it is made before it is first opened.
namespace vorlitane {

// What the units window needs of the main window.
struct unitsHost {
    HWND mainWindow = nullptr;
    fileSystem* files = nullptr;
    gameData* data = nullptr;
    undoHistory* history = nullptr;
    std::function<void(const std::string&)> setMainStatus;
};

// Forgets any earlier units window's state; the main window calls it as it
// starts.
void resetUnitsWindow(unitsHost host);

// Opens the units window on `selectedPath`, or brings it forward and reads
// the save again. With no selection only the main window's box is shown.
void openUnitsWindow(const std::string& selectedPath);

// Puts the original of `selectedPath` back after asking, from the units
// window when it is open.
void restoreOriginalSave(const std::string& selectedPath);

// Puts `selectedPath` back as it was before its latest edit in this session,
// after asking, from the units window when it is open.
void undoLastEdit(const std::string& selectedPath);

// After the main window selected or edited a save, or its Browse was
// cancelled: an open units window shows `selectedPath` as it now is, or in
// its summary line why it cannot; never a box.
void followSelection(const std::string& selectedPath);

// For the message loop: the shortcuts of the editor's windows and the units
// window's keyboard (Tab, Enter, Esc, mnemonics). True when the message was
// handled and must not be dispatched.
bool handleEditorKeys(MSG& message);

// nullptr while it is not open.
HWND unitsWindow();

}  // namespace vorlitane
