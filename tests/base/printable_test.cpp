/*
 * Checks that a name becomes printable text: control characters and bytes that are not valid UTF-8
 * turn into escapes, while valid text, backslashes included, stays as it is.
 */
#include "base/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlitane {
namespace {

TEST(printableName, escapesControlsAndBrokenUtf8AndKeepsTheRest) {
    struct example {
        std::string name;
        std::string printed;
    };
    // The NUL example passes its length, as a plain literal would end at the NUL. The csi literal
    // is split so that 31 is not read as more hex digits.
    const example examples[] = {
        {"GAME.SV1", "GAME.SV1"},
        {"C:\\Games\\my game $1.SV1", "C:\\Games\\my game $1.SV1"},
        {"J\xC3\xBCrgen \xE5\xAD\x98\xE6\xA1\xA3.SV1", "J\xC3\xBCrgen \xE5\xAD\x98\xE6\xA1\xA3.SV1"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"\x1b]0;owned\x07GAME.SV1", "\\x1b]0;owned\\x07GAME.SV1"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"csi\xC2\x9B"
         "31m",
         "csi\\xc2\\x9b31m"},                          // C1 control written in UTF-8
        {"latin1 \xFC.SV1", "latin1 \\xfc.SV1"},       // no UTF-8
        {"cut \xE5\xAD", "cut \\xe5\\xad"},            // sequence cut short
        {"overlong \xC0\xAF", "overlong \\xc0\\xaf"},  // "/" in two bytes
        {"surrogate \xED\xA0\x80", "surrogate \\xed\\xa0\\x80"},
        {"\xF0\x9F\x98\x80 emoji", "\xF0\x9F\x98\x80 emoji"},
    };
    for (const example& e : examples) {
        // A failure shows the escaped form, which keeps raw control characters out of the test
        // log.
        EXPECT_EQ(printableName(e.name), e.printed) << e.printed;
    }
}

}  // namespace
}  // namespace vorlitane
