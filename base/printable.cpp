/*
 * Makes text fit for display by walking it one UTF-8 sequence at a time. printableName asks
 * utf8SequenceAt for the next sequence, copies it when it is harmless and hands its bytes to
 * appendEscaped otherwise; plainAscii works on single bytes instead.
 */
#include "base/printable.h"

namespace vorlitane {

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
    switch (byte) {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

}  // namespace

std::size_t utf8SequenceAt(std::string_view text, std::uint32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t trail = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // C0 and C1 could only start overlong forms and F5 to FF only code points past the limit, so
    // none of them is accepted as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1, codePoint = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2, codePoint = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3, codePoint = lead & 0x07u, minimum = 0x10000;
    } else {
        return 0;
    }
    // The lead byte and its trail bytes must all be there: with trail 2, a text of two bytes is
    // cut short.
    if (text.size() <= trail) {
        return 0;
    }
    for (std::size_t i = 1; i <= trail; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80u) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, below the 0x800 that three bytes
    // must reach.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return trail + 1;
}

std::string printableName(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::uint32_t codePoint = 0;
        const std::size_t length = utf8SequenceAt(text, codePoint);
        if (length == 0) {
            appendEscaped(out, static_cast<unsigned char>(text[0]));
            // Only one byte is dropped, so a valid sequence right behind a bad byte is still
            // found.
            text.remove_prefix(1);
            continue;
        }
        if (isControlCharacter(codePoint)) {
            for (std::size_t i = 0; i < length; ++i) {
                appendEscaped(out, static_cast<unsigned char>(text[i]));
            }
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

std::string plainAscii(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) {
            c = '?';
        }
    }
    return text;
}

}  // namespace vorlitane
