#pragma once

#include <cstdint>
#include <string>

// A failure that Windows reports by number, as the player reads it: the
// number in the form its kind is written in, and the system's own words.
// Free of Windows but for the two look-ups, so that the form is tested
// anywhere.
namespace vorlitane {

struct windowsError {
    enum class kind {
        system,        // a system error code (GetLastError), in decimal
        hresult,       // a COM result, in hex ("0x80070005")
        commonDialog,  // a common dialog's extended error (CommDlgExtendedError), in hex
    };
    kind from = kind::system;
    std::uint32_t code = 0;
    // The system's words for it, without a final stop; empty where it has
    // none (a common dialog's errors have none: the form names the known ones).
    std::string words;

    static windowsError commonDialog(std::uint32_t code) { return {kind::commonDialog, code, {}}; }
};

// "5: Access is denied", "0x80070005: Access is denied", "0x3002: a file
// name is not valid"; the number alone when there are no words.
std::string windowsErrorDetail(const windowsError& failure);
// "Windows error " and the detail; "file dialog error " for a common dialog's.
std::string windowsErrorText(const windowsError& failure);

#ifdef _WIN32
// The failure with the system's words (FormatMessageW).
windowsError systemWindowsError(std::uint32_t code);
// An HRESULT of a system error code ("0x8007xxxx") takes that code's words
// where the system has none for the HRESULT itself.
windowsError hresultWindowsError(std::uint32_t code);
#endif

}  // namespace vorlitane
