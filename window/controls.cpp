/*
 * Turns the layout's control descriptions into child windows and keeps the handles of the two
 * whose text changes later. createControls walks mainWindowControls in order and passes each entry
 * to addControl, which converts the UTF-8 texts to UTF-16 for Windows.
 */
#include "window/controls.h"

#include "base/text.h"

namespace vorlitane {

HWND addControl(HWND parent, HGDIOBJ font, const controlSpec& control) {
    const std::wstring className = toUtf16<wchar_t>(control.className);
    const std::wstring text = toUtf16<wchar_t>(control.text);
    // The id travels in place of a menu handle, as Windows wants for children.
    HWND handle = CreateWindowExW(0, className.c_str(), text.c_str(), control.style | childVisibleStyle, control.x,
                                  control.y, control.width, control.height, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), nullptr, nullptr);
    if (handle == nullptr) {
        return nullptr;
    }
    // A new control starts with the system font; TRUE has it redraw at once with this one.
    SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return handle;
}

controlHandles createControls(HWND parent, HGDIOBJ font) {
    controlHandles handles;
    for (const controlSpec& control : mainWindowControls) {
        HWND handle = addControl(parent, font, control);
        // The role, not the id, picks the handles to keep; a failed creation stores nullptr here.
        if (control.role == controlRole::pathEdit) {
            handles.pathEdit = handle;
        } else if (control.role == controlRole::statusLabel) {
            handles.statusLabel = handle;
        }
    }
    return handles;
}

void setText(HWND window, const std::string& text) { SetWindowTextW(window, toUtf16<wchar_t>(text).c_str()); }

}  // namespace vorlitane
