/*
 * Takes over the label drawing of those buttons whose layout text holds a "&", so that the
 * character shows. drawButtonLabel picks them out by control id, then draws the control's current
 * text itself and tells Windows through the result to skip its own.
 */
#include "window/button_label.h"

// <windows.h> must come before <commctrl.h>: its records and codes only.
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "window/window_layout.h"

namespace vorlitane {

namespace {

bool labelHasAmpersand(int id) {
    return std::any_of(mainWindowControls.begin(), mainWindowControls.end(), [id](const controlSpec& control) {
        return control.id == id && control.className == "BUTTON" && control.text.find('&') != std::string_view::npos;
    });
}

}  // namespace

bool drawButtonLabel(const NMHDR& header, LRESULT& result) {
    // Themed buttons (comctl32 6) ask their parent before they draw their
    // label; the background and frame stay theirs.
    if (header.code != NM_CUSTOMDRAW || !labelHasAmpersand(static_cast<int>(header.idFrom))) {
        return false;
    }
    const auto& draw = reinterpret_cast<const NMCUSTOMDRAW&>(header);
    // Other stages are still answered as handled, but leave the drawing to the control.
    if (draw.dwDrawStage != CDDS_PREPAINT) {
        result = CDRF_DODEFAULT;
        return true;
    }
    const int length = GetWindowTextLengthW(header.hwndFrom);
    // One more for the terminator: a label of 24 characters needs 25. DrawTextW gets the copied
    // count, so the terminator is not drawn.
    std::wstring label(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(header.hwndFrom, label.data(), length + 1);
    RECT area = draw.rc;
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(header.hwndFrom, WM_GETFONT, 0, 0));
    HGDIOBJ before = font != nullptr ? SelectObject(draw.hdc, font) : nullptr;
    SetBkMode(draw.hdc, TRANSPARENT);
    SetTextColor(draw.hdc, GetSysColor((draw.uItemState & CDIS_DISABLED) != 0 ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    DrawTextW(draw.hdc, label.c_str(), copied, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The device context is the button's, so its earlier font goes back.
    if (before != nullptr) {
        SelectObject(draw.hdc, before);
    }
    result = CDRF_SKIPDEFAULT;
    return true;
}

}  // namespace vorlitane
