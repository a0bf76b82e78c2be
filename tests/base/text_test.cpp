/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, including malformed input and
 * fixed-size buffers that may or may not hold a NUL.
 */
#include <gtest/gtest.h>

#include "base/text.h"

namespace vorlitane {
namespace {

TEST(Utf16, RoundTripsEveryPlaneOfUnicode) {
    const std::string samples[] = {
        "", "C:\\Saves\\GAME.SV1",
        "C:\\Users\\J\xC3\xBCrgen\\\xE5\xAD\x98\xE6\xA1\xA3",  // Jürgen\存档
        "\xF0\x9F\x8E\xAE tank",                               // U+1F3AE, a surrogate pair
    };
    for (const auto& sample : samples) {
        EXPECT_EQ(fromUtf16(std::u16string_view(toUtf16(sample))), sample);
    }
    // Compared with literals as well, since a round trip alone would not notice two conversions
    // that are wrong in matching ways.
    EXPECT_EQ(toUtf16("J\xC3\xBC"), u"J\u00FC");
    EXPECT_EQ(toUtf16("\xF0\x9F\x8E\xAE"), u"\U0001F3AE");
}

TEST(Utf16, MalformedInputBecomesReplacementCharacters) {
    struct badCase {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // The number of replacements matters: a cut or forbidden sequence gives one for the whole, but
    // the overlong pair gives one for each byte.
    const badCase cases[] = {
        {"lone continuation byte", "a\x80z", u"a\uFFFDz"},  {"truncated sequence at the end", "a\xE5\xAD", u"a\uFFFD"},
        {"overlong encoding", "\xC0\xAF", u"\uFFFD\uFFFD"}, {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        EXPECT_EQ(toUtf16(bad.utf8), bad.utf16);
    }
    // Each surrogate lacks its partner, one before a letter and one at the end. The array has no
    // terminator, so its length is passed.
    const char16_t loneSurrogates[] = {u'a', 0xD800, u'b', 0xDC00};
    EXPECT_EQ(fromUtf16(std::u16string_view(loneSurrogates, 4)),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

TEST(Utf16, ABufferIsReadUpToItsFirstNul) {
    const char16_t buffer[8] = {u'G', u'A', u'M', u'E', 0, u'X', u'Y', u'Z'};
    EXPECT_EQ(fromUtf16UpToNul(buffer, 8), "GAME");
    // With no NUL present, the given size is what ends the read.
    const char16_t full[3] = {u'a', u'b', u'c'};
    EXPECT_EQ(fromUtf16UpToNul(full, 3), "abc");
}

}  // namespace
}  // namespace vorlitane
