/*
 * Builds JSON text by appending, with no tree in between. Each value and key first passes
 * beforeValue, which decides on the comma from a stack holding one flag per open container.
 * Nesting is not checked: the caller must pair begins with ends and give every key one value.
 */
#include "cli/json_writer.h"

#include "base/printable.h"

namespace vorlitane {

std::string jsonString(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    while (!text.empty()) {
        std::uint32_t codePoint = 0;
        const std::size_t length = utf8SequenceAt(text, codePoint);
        // Only one byte is dropped, so reading resumes at the next one: two stray bytes become two
        // replacement characters.
        if (length == 0) {
            quoted += "\xEF\xBF\xBD";  // U+FFFD
            text.remove_prefix(1);
            continue;
        }
        if (codePoint == '"' || codePoint == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(codePoint);
        } else if (codePoint == '\n') {
            quoted += "\\n";
        } else if (codePoint == '\t') {
            quoted += "\\t";
        } else if (isControlCharacter(codePoint)) {
            // C1 as well, which some terminals obey.
            quoted += "\\u00";
            quoted += hex[codePoint >> 4];
            quoted += hex[codePoint & 0xF];
        } else {
            quoted.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    quoted += '"';
    return quoted;
}

// A value right after its key takes no comma, since the key has already dealt with it; [1,2] gets
// one before 2 because 1 cleared the flag.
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
    // The parent's flag was cleared when this object began, so a sibling that follows gets its
    // comma.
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
