#pragma once

// The Win32 side of the main window's controls: creating the twelve that
// window/window_layout.h describes, and setting the text of those the
// program changes later.

#include <windows.h>

#include <string>

#include "window/window_layout.h"

namespace vorlitane {

// The two controls whose text the program changes later; nullptr for a
// control that could not be created.
struct controlHandles {
    HWND pathEdit = nullptr;
    HWND statusLabel = nullptr;
};

// Creates one child control of `parent` with `font`; nullptr when creation
// failed (then the control gets no font either).
HWND addControl(HWND parent, HGDIOBJ font, const controlSpec& control);

// Creates the twelve controls of the main window in their fixed order. A
// control that cannot be created is skipped.
controlHandles createControls(HWND parent, HGDIOBJ font);

// Replaces the text of a window or control; a failure changes nothing.
void setText(HWND window, const std::string& text);

}  // namespace vorlitane
