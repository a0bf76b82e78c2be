/*
 * Fetches the system's text for an error number, trimmed of its trailing line break, blanks and
 * full stops; the result is empty when there is none.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string_view>

#include "base/text.h"
#include "platform/system_message.h"

namespace vorlitane {

std::string systemMessage(std::uint32_t number) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the argument is the address of the pointer to fill, hence the cast.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, number, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        return {};
    }
    std::wstring_view text(buffer, length);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.' || text.back() == L'\t')) {
        text.remove_suffix(1);
    }
    std::string message = fromUtf16(text);
    // `text` only views this buffer, so it is freed after the conversion.
    LocalFree(buffer);
    return message;
}

}  // namespace vorlitane
