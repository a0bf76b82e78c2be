#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlitane {

// `text` made safe for a terminal line, as careful command-line tools print
// file names: control characters (C0, DEL, and C1 in UTF-8) and bytes that are
// no UTF-8 come out escaped ("\n", "\t", "\r", "\x1b", "\xc2\x9b"), so that a
// name can neither move the cursor nor split a line. All else stays as it is,
// backslashes included: they separate the folders of a Windows path.
std::string printableName(std::string_view text);

// `text` with every byte outside printable ASCII as '?': the game's names are
// plain ASCII, so a table shows them as they stand and nothing else as more
// than one column.
std::string plainAscii(std::string text);

// The length of the well-formed UTF-8 sequence at the start of `text` (which
// is not empty) and the code point it holds; 0 when it is none: a stray or
// invalid byte, a sequence cut short, an overlong form, a surrogate, or a
// code point past U+10FFFF.
std::size_t utf8SequenceAt(std::string_view text, std::uint32_t& codePoint);

// C0, DEL and C1: the code points that a terminal may obey.
constexpr bool isControlCharacter(std::uint32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

}  // namespace vorlitane
