#pragma once

#include <windows.h>

#include <string>

// The message boxes of both Windows front ends, all under the program's one
// caption (gui/dialogs.h).
namespace vorlitane {

// A modal box showing `text`, owned by `owner` (nullptr: by no window), with
// the buttons and icon of `style`; returns the button pressed (IDOK, IDYES...).
int showMessageBox(HWND owner, const std::string& text, UINT style);

}  // namespace vorlitane
