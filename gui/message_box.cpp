/*
 * Converts the text and the shared caption to UTF-16 for MessageBoxW, which returns only once the
 * box is answered.
 */
#include "gui/message_box.h"

#include "base/text.h"
#include "gui/dialogs.h"

namespace vorlitane {

int showMessageBox(HWND owner, const std::string& text, UINT style) {
    const std::wstring wideText = toUtf16<wchar_t>(text);
    const std::wstring caption = toUtf16<wchar_t>(messageBoxCaption);
    return MessageBoxW(owner, wideText.c_str(), caption.c_str(), style);
}

}  // namespace vorlitane
