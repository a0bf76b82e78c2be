#pragma once

#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "savegame/game_data.h"
#include "window/file_dialog.h"

// The editor's main window, from which the units window (window/units_window.h)
// opens: start-up, the window procedure, the message loop and the two message
// boxes. Everything runs on the thread that called startEditor.
namespace vorlitane {

// Checks the equipment data, registers the window class, creates and shows
// the main window. Returns the window, or nullptr after the failure's error
// box. Each call starts afresh: no selection, new handles.
HWND startEditor(gameData& data = builtinGameData(), fileSystem& files = systemFileSystem(),
                 fileDialog& dialog = systemFileDialog());

// Dispatches every message of the thread until the quit message.
void runMessageLoop();

// The whole program: start-up, then the loop when the window exists.
void runEditor(gameData& data = builtinGameData(), fileSystem& files = systemFileSystem(),
               fileDialog& dialog = systemFileDialog());

// The main window, nullptr until its creation message arrived.
HWND mainWindow();

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Modal boxes owned by the main window (by nothing before it exists).
void infoBox(const std::string& text);
void errorBox(const std::string& text);

}  // namespace vorlitane
