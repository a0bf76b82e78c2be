/*
 * Converts between UTF-8 and UTF-16 by decoding one code point at a time and encoding it anew.
 * Both directions put U+FFFD in place of what they cannot decode and go on behind it, so callers
 * have no error to handle. fromUtf16UpToNul only measures a buffer and leaves the conversion to
 * fromUtf16.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlitane {

// UTF-8 <-> UTF-16 for the Windows calls. Malformed input becomes U+FFFD so a
// conversion never fails; Char16 is char16_t in portable code, wchar_t on Windows.
template <class Char16 = char16_t>
std::basic_string<Char16> toUtf16(std::string_view utf8) {
    // Stops a build with wchar_t where that type has 32 bits, as on Linux.
    static_assert(sizeof(Char16) == 2, "UTF-16 needs a 16-bit character type");
    std::basic_string<Char16> out;
    // Enough for any input: up to three bytes give one unit, and four bytes give two.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // These defaults stand for a byte that cannot start a sequence: it is replaced alone and
        // the loop moves on by one.
        std::uint32_t codePoint = 0xFFFD;
        std::size_t length = 1;
        std::size_t trail = 0;
        std::uint32_t minimum = 0;
        // clang-tidy 14 takes the branches of this template, instantiated for
        // wchar_t, for clones of each other; they differ.
        // NOLINTNEXTLINE(bugprone-branch-clone)
        if (lead < 0x80) {
            codePoint = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1, codePoint = lead & 0x1Fu, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2, codePoint = lead & 0x0Fu, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3, codePoint = lead & 0x07u, minimum = 0x10000;
        }
        if (trail > 0) {
            std::size_t taken = 0;
            // Stops at the end of the text or at the first byte that is no continuation byte,
            // which is left for the next round.
            while (taken < trail && i + 1 + taken < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1 + taken]) & 0xC0u) == 0x80u) {
                codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + 1 + taken]) & 0x3Fu);
                ++taken;
            }
            // The bytes read so far are replaced together: E2 82 41 gives one U+FFFD and then "A",
            // as 41 was not taken.
            length = 1 + taken;
            if (taken != trail || codePoint < minimum || codePoint > 0x10FFFF ||
                (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
                codePoint = 0xFFFD;
            }
        }
        // NOLINTNEXTLINE(bugprone-branch-clone): as above
        if (codePoint >= 0x10000) {
            // Code points past U+FFFF need a surrogate pair. U+1F600 leaves 0xF600 here; its upper
            // ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
            codePoint -= 0x10000;
            out.push_back(static_cast<Char16>(0xD800 + (codePoint >> 10)));
            out.push_back(static_cast<Char16>(0xDC00 + (codePoint & 0x3FFu)));
        } else {
            out.push_back(static_cast<Char16>(codePoint));
        }
        i += length;
    }
    return out;
}

// Char16 is deduced from the view, so a std::u16string or std::wstring has to be turned into a
// view by the caller.
template <class Char16>
std::string fromUtf16(std::basic_string_view<Char16> utf16) {
    static_assert(sizeof(Char16) == 2, "UTF-16 needs a 16-bit character type");
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        std::uint32_t codePoint = static_cast<std::uint16_t>(utf16[i]);
        // A high surrogate in the last place has no partner to read and falls through to the
        // replacement below. One followed by anything but a low surrogate does too, and the
        // following unit is then decoded by itself.
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < utf16.size()) {
            const std::uint32_t low = static_cast<std::uint16_t>(utf16[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // The reverse of the split in toUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200,
                // which is U+1F600.
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            codePoint = 0xFFFD;  // a lone surrogate
        }
        if (codePoint < 0x80) {
            out.push_back(static_cast<char>(codePoint));
        } else if (codePoint < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else if (codePoint < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
    }
    return out;
}

// Up to the first NUL, as Windows hands back paths in fixed buffers.
template <class Char16>
std::string fromUtf16UpToNul(const Char16* units, std::size_t capacity) {
    // capacity counts units, not bytes, and bounds the search when the buffer holds no NUL.
    std::size_t length = 0;
    while (length < capacity && units[length] != 0) {
        ++length;
    }
    return fromUtf16(std::basic_string_view<Char16>(units, length));
}

}  // namespace vorlitane
