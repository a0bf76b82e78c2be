/*
 * Turns a Windows failure into text in two steps. The look-ups, built only on Windows, pair a code
 * with the system's words; the formatting, which builds anywhere, writes the number in the form of
 * its kind and joins the words to it. A common dialog's error gets its words only while it is
 * formatted, from the table here.
 */
#include "gui/windows_error.h"

#include <array>
#include <cstdio>
#include <utility>

#ifdef _WIN32
#include "platform/system_message.h"
#endif

namespace vorlitane {

namespace {

// The common dialogs' errors a player may meet; the others are slips of a
// program, told by their number.
constexpr std::array<std::pair<std::uint32_t, const char*>, 7> commonDialogWords{{
    {0x0001, "the dialog was given a record of the wrong size"},
    {0x0002, "the dialog could not be set up"},
    {0x0009, "not enough memory for the dialog"},
    {0x3001, "not enough memory for the dialog's list of files"},
    {0x3002, "a file name is not valid"},
    {0x3003, "the chosen name is too long"},
    {0xFFFF, "the dialog could not be created"},
}};

// `digits` is a minimum, filled with leading zeros: hex(2, 4) gives "0x0002". A 32-bit code needs
// at most eight digits, so with the widths used here the text fits the array.
std::string hex(std::uint32_t code, int digits) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "0x%0*X", digits, static_cast<unsigned>(code));
    return text.data();
}

}  // namespace

std::string windowsErrorDetail(const windowsError& failure) {
    std::string number;
    std::string words = failure.words;
    switch (failure.from) {
    case windowsError::kind::system:
        number = std::to_string(failure.code);
        break;
    case windowsError::kind::hresult:
        number = hex(failure.code, 8);
        break;
    case windowsError::kind::commonDialog:
        number = hex(failure.code, 4);
        for (const auto& [code, known] : commonDialogWords) {
            // Words the failure already carries win over the table's; a code not in the table
            // leaves them empty, so the number stands alone.
            if (words.empty() && code == failure.code) {
                words = known;
            }
        }
        break;
    }
    return words.empty() ? number : number + ": " + words;
}

std::string windowsErrorText(const windowsError& failure) {
    return (failure.from == windowsError::kind::commonDialog ? "file dialog error " : "Windows error ") +
           windowsErrorDetail(failure);
}

#ifdef _WIN32
windowsError systemWindowsError(std::uint32_t code) { return {windowsError::kind::system, code, systemMessage(code)}; }

windowsError hresultWindowsError(std::uint32_t code) {
    constexpr std::uint32_t facilityMask = 0xFFFF0000;
    constexpr std::uint32_t systemErrorFacility = 0x80070000;
    std::string words = systemMessage(code);
    if (words.empty() && (code & facilityMask) == systemErrorFacility) {
        // Clearing the upper half leaves the system code: 0x80070005 becomes 5. Only the words
        // come from it; the failure keeps the whole HRESULT as its number.
        words = systemMessage(code & ~facilityMask);
    }
    return {windowsError::kind::hresult, code, std::move(words)};
}
#endif

}  // namespace vorlitane
