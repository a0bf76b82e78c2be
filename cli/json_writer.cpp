#include "cli/json_writer.h"

namespace vorlitane {

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
// Overlong forms, surrogates and code points past U+10FFFF are invalid.
std::size_t validSequence(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string jsonString(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    while (!text.empty()) {
        const std::size_t length = validSequence(text);
        if (length == 0) {
            quoted += "\xEF\xBF\xBD";  // U+FFFD
            text.remove_prefix(1);
            continue;
        }
        const auto c = static_cast<unsigned char>(text[0]);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            quoted += "\\u00";
            quoted += hex[c >> 4];
            quoted += hex[c & 0xF];
        } else if (c == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
            // C1 controls (U+0080 to U+009F), which some terminals obey.
            quoted += "\\u00";
            quoted += hex[static_cast<unsigned char>(text[1]) >> 4];
            quoted += hex[text[1] & 0xF];
        } else {
            quoted.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    quoted += '"';
    return quoted;
}

void jsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!firstInContainer_.empty()) {
        if (!firstInContainer_.back()) {
            text_ += ',';
        }
        firstInContainer_.back() = false;
    }
}

jsonWriter& jsonWriter::beginObject() {
    beforeValue();
    text_ += '{';
    firstInContainer_.push_back(true);
    return *this;
}

jsonWriter& jsonWriter::endObject() {
    text_ += '}';
    firstInContainer_.pop_back();
    return *this;
}

jsonWriter& jsonWriter::beginArray() {
    beforeValue();
    text_ += '[';
    firstInContainer_.push_back(true);
    return *this;
}

jsonWriter& jsonWriter::endArray() {
    text_ += ']';
    firstInContainer_.pop_back();
    return *this;
}

jsonWriter& jsonWriter::key(std::string_view name) {
    beforeValue();
    text_ += jsonString(name);
    text_ += ':';
    afterKey_ = true;
    return *this;
}

jsonWriter& jsonWriter::string(std::string_view text) {
    beforeValue();
    text_ += jsonString(text);
    return *this;
}

jsonWriter& jsonWriter::number(std::int64_t value) {
    beforeValue();
    text_ += std::to_string(value);
    return *this;
}

jsonWriter& jsonWriter::boolean(bool value) {
    beforeValue();
    text_ += value ? "true" : "false";
    return *this;
}

jsonWriter& jsonWriter::null() {
    beforeValue();
    text_ += "null";
    return *this;
}

}  // namespace vorlitane
