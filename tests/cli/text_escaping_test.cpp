// Text from outside (paths, equipment names) in both forms pgsave prints it:
// a JSON string and a terminal line. Both judge UTF-8 alike.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "base/printable.h"
#include "cli/json_writer.h"

namespace vorlitane {
namespace {

const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD

std::string replaced(int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        text += replacement;
    }
    return text;
}

struct escapingCase {
    std::string input;
    std::string json;     // inside the quotes
    std::string printed;  // printableName
};

TEST(textEscapingTest, controlsAreEscapedAndBytesThatAreNoUtf8AreReplacedOrShown) {
    const std::vector<escapingCase> cases = {
        {"GAME.SV1", "GAME.SV1", "GAME.SV1"},
        {"C:\\Games\\my \"game\" $1.SV1", "C:\\\\Games\\\\my \\\"game\\\" $1.SV1", "C:\\Games\\my \"game\" $1.SV1"},
        {std::string("\x00\x01\x1f\x7f\n\t\r", 7), "\\u0000\\u0001\\u001f\\u007f\\n\\t\\u000d",
         "\\x00\\x01\\x1f\\x7f\\n\\t\\r"},
        {"\x1b]0;owned\x07GAME.SV1", "\\u001b]0;owned\\u0007GAME.SV1", "\\x1b]0;owned\\x07GAME.SV1"},
        // C1 controls written in UTF-8, its ends and the first character after it.
        {"\xC2\x80", "\\u0080", "\\xc2\\x80"},
        {"csi\xC2\x9B"
         "31m",
         "csi\\u009b31m", "csi\\xc2\\x9b31m"},
        {"\xC2\x9F", "\\u009f", "\\xc2\\x9f"},
        {"\xC2\xA0", "\xC2\xA0", "\xC2\xA0"},
        // Well-formed, at the ends of each length.
        {"J\xC3\xBCrgen \xE5\xAD\x98\xE6\xA1\xA3 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "J\xC3\xBCrgen \xE5\xAD\x98\xE6\xA1\xA3 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "J\xC3\xBCrgen \xE5\xAD\x98\xE6\xA1\xA3 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"\xDF\xBF\xE0\xA0\x80", "\xDF\xBF\xE0\xA0\x80", "\xDF\xBF\xE0\xA0\x80"},              // U+07FF, U+0800
        {"\xED\x9F\xBF\xEE\x80\x80", "\xED\x9F\xBF\xEE\x80\x80", "\xED\x9F\xBF\xEE\x80\x80"},  // around the surrogates
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},  // U+10000, U+10FFFF
        // Not UTF-8: each byte on its own.
        {"latin1 \xFC.SV1", "latin1 " + replacement + ".SV1", "latin1 \\xfc.SV1"},
        {"\xFF", replaced(1), "\\xff"},
        {"\x80", replaced(1), "\\x80"},                             // a trail byte alone
        {"\xF5\x80\x80\x80", replaced(4), "\\xf5\\x80\\x80\\x80"},  // no lead byte
        {"\xC3", replaced(1), "\\xc3"},                             // cut short
        {"cut \xE5\xAD", "cut " + replaced(2), "cut \\xe5\\xad"},
        {"\xE2\x82"
         "A",
         replaced(2) + "A", "\\xe2\\x82A"},
        {"\xC0\x80", replaced(2), "\\xc0\\x80"},  // overlong: two bytes, three, four
        {"\xC0\xAF", replaced(2), "\\xc0\\xaf"},
        {"\xE0\x80\x80", replaced(3), "\\xe0\\x80\\x80"},
        {"\xE0\x9F\xBF", replaced(3), "\\xe0\\x9f\\xbf"},
        {"\xF0\x80\x80\x80", replaced(4), "\\xf0\\x80\\x80\\x80"},
        {"\xF0\x8F\xBF\xBF", replaced(4), "\\xf0\\x8f\\xbf\\xbf"},
        {"\xED\xA0\x80", replaced(3), "\\xed\\xa0\\x80"},  // surrogates
        {"\xED\xBF\xBF", replaced(3), "\\xed\\xbf\\xbf"},
        {"\xF4\x90\x80\x80", replaced(4), "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
    };
    for (const escapingCase& test : cases) {
        SCOPED_TRACE(printableName(test.input));
        const std::string quoted = jsonString(test.input);
        EXPECT_EQ(quoted, "\"" + test.json + "\"");
        EXPECT_EQ(printableName(test.input), test.printed);
        // A JSON reader gets the text back, with U+FFFD for what was no
        // UTF-8: written again, it comes out the same.
        const auto read = nlohmann::json::parse(quoted, nullptr, false);
        ASSERT_TRUE(read.is_string()) << quoted;
        EXPECT_EQ(jsonString(read.get<std::string>()), quoted);
    }
}

// The whole C1 range, which terminals may obey as ESC sequences.
TEST(textEscapingTest, everyC1ControlIsEscapedInBothForms) {
    static constexpr char hex[] = "0123456789abcdef";
    for (unsigned second = 0x80; second <= 0x9F; ++second) {
        const std::string input = {'\xC2', static_cast<char>(second)};
        const std::string digits = {hex[second >> 4], hex[second & 0xF]};
        SCOPED_TRACE(digits);
        EXPECT_EQ(jsonString(input), "\"\\u00" + digits + "\"");
        EXPECT_EQ(printableName(input), "\\xc2\\x" + digits);
    }
}

// A name that ends inside a sequence, seen through a view of a longer text
// whose next byte would complete it: the reader stops at the view's end.
TEST(textEscapingTest, aSequenceCutByTheEndOfTheTextIsNotReadPastIt) {
    const std::string whole = "ab\xE2\x82\xAC\xF0\x9F\x98\x80";
    const struct {
        std::size_t length;
        const char* printed;
    } cuts[] = {{4, "ab\\xe2\\x82"}, {3, "ab\\xe2"}, {8, "ab\xE2\x82\xAC\\xf0\\x9f\\x98"}};
    for (const auto& cut : cuts) {
        const std::string_view name = std::string_view(whole).substr(0, cut.length);
        SCOPED_TRACE(cut.printed);
        std::uint32_t codePoint = 0;
        ASSERT_EQ(utf8SequenceAt(name.substr(name.find_last_of("\xE2\xF0")), codePoint), 0u);
        EXPECT_EQ(printableName(name), cut.printed);
    }
}

}  // namespace
}  // namespace vorlitane
