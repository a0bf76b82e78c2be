#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlitane {

// Writes one JSON value into a string, commas and escapes included. Strings
// are taken as UTF-8: valid sequences pass through, control characters (C0,
// DEL and C1) are escaped, and every byte that is not part of a valid sequence (a file name
// in another encoding) becomes U+FFFD, so the text is always valid JSON.
class jsonWriter {
public:
    jsonWriter& beginObject();
    jsonWriter& endObject();
    jsonWriter& beginArray();
    jsonWriter& endArray();
    jsonWriter& key(std::string_view name);
    jsonWriter& string(std::string_view text);
    jsonWriter& number(std::int64_t value);
    jsonWriter& boolean(bool value);
    jsonWriter& null();
    // A member of an object: the key, then its value.
    jsonWriter& string(std::string_view name, std::string_view text) { return key(name).string(text); }
    jsonWriter& number(std::string_view name, std::int64_t value) { return key(name).number(value); }

    const std::string& text() const { return text_; }

private:
    void beforeValue();

    std::string text_;
    std::vector<bool> firstInContainer_;
    bool afterKey_ = false;
};

// `text` as a quoted JSON string, escaped as above.
std::string jsonString(std::string_view text);

}  // namespace vorlitane
