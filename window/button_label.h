#pragma once

// The drawing of the main window's button labels that hold a "&".

#include <windows.h>

namespace vorlitane {

// The main window's buttons show their labels as the layout holds them:
// Windows would take the "&" of "Refuel & Rearm All Units" for a keyboard
// mnemonic and show a blank, so such a label is drawn without that (the
// control's text stays the label). For the main window's WM_NOTIFY: true,
// with the result to return, when the notification was a button's drawing.
bool drawButtonLabel(const NMHDR& header, LRESULT& result);

}  // namespace vorlitane
