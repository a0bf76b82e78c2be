// How a failure that Windows reports by number reads: natively the form, and
// under wine the system's words looked up (their wording is wine's own, so
// only their presence and shape are checked).
#include "gui/windows_error.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/dialogs.h"

namespace vorlitane {
namespace {

using kind = windowsError::kind;

TEST(windowsErrorTest, eachKindHasItsNumberFormAndTheWordsAfterIt) {
    const struct {
        windowsError failure;
        const char* text;
    } cases[] = {
        {{kind::system, 5, "Access is denied"}, "Windows error 5: Access is denied"},
        {{kind::system, 126, ""}, "Windows error 126"},
        {{kind::system, 0xFFFFFFFFu, ""}, "Windows error 4294967295"},
        {{kind::hresult, 0x80070005u, "Access is denied"}, "Windows error 0x80070005: Access is denied"},
        {{kind::hresult, 0x80004005u, ""}, "Windows error 0x80004005"},
        {{kind::hresult, 0x1u, ""}, "Windows error 0x00000001"},
        {windowsError::commonDialog(0x3002), "file dialog error 0x3002: a file name is not valid"},
        {windowsError::commonDialog(0xFFFF), "file dialog error 0xFFFF: the dialog could not be created"},
        {windowsError::commonDialog(0x3004), "file dialog error 0x3004"},
        {windowsError::commonDialog(0x12345), "file dialog error 0x12345"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windowsErrorText(c.failure), c.text);
    }
    EXPECT_EQ(windowsErrorDetail({kind::system, 5, "Access is denied"}), "5: Access is denied");
    EXPECT_EQ(fileSelectionFailedText({kind::hresult, 0x80070005u, "Access is denied"}),
              "File selection failed (Windows error 0x80070005: Access is denied).");
}

#ifdef _WIN32
// The system's words: there, on one line, without Windows' final stop.
void expectWords(const windowsError& failure, const std::string& number) {
    SCOPED_TRACE(number);
    EXPECT_FALSE(failure.words.empty());
    EXPECT_EQ(failure.words.find_first_of("\r\n"), std::string::npos) << failure.words;
    ASSERT_FALSE(failure.words.empty());
    EXPECT_NE(failure.words.back(), '.');
    EXPECT_EQ(windowsErrorText(failure), "Windows error " + number + ": " + failure.words);
}

TEST(windowsErrorTest, theSystemsWordsAreLookedUp) {
    expectWords(systemWindowsError(5), "5");
    expectWords(systemWindowsError(2), "2");
    // An HRESULT of a system error takes that error's words.
    expectWords(hresultWindowsError(0x80070005u), "0x80070005");
    EXPECT_EQ(hresultWindowsError(0x80070005u).words, systemWindowsError(5).words);
    // A number the system has no words for keeps the number alone.
    EXPECT_EQ(windowsErrorText(systemWindowsError(0x3FFFFFFFu)), "Windows error 1073741823");
}
#endif

}  // namespace
}  // namespace vorlitane
