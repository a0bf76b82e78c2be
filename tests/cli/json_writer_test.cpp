#include "cli/json_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlitane {
namespace {

// Valid UTF-8 passes through; each byte outside a valid sequence becomes
// U+FFFD, so that a file name in another encoding still gives valid JSON.
TEST(jsonStringTest, escapesControlsAndReplacesWhatIsNotUtf8) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct stringCase {
        std::string input;
        std::string quoted;
    };
    const std::vector<stringCase> cases = {
        {"GAME.SV1", "\"GAME.SV1\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("\x00\x01\x1f\x7f\n\t", 6), "\"\\u0000\\u0001\\u001f\\u007f\\n\\t\""},
        {"\xC2\x80\xC2\x9B\xC2\x9F\xC2\xA0", "\"\\u0080\\u009b\\u009f\xC2\xA0\""},  // C1 controls, then NBSP
        {"Spielst\xC3\xA4nde \xE2\x82\xAC \xF0\x9F\x98\x80", "\"Spielst\xC3\xA4nde \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        {"\xFF", "\"" + replacement + "\""},
        {"\xC3", "\"" + replacement + "\""},                                                        // cut short
        {"\xC0\x80", "\"" + replacement + replacement + "\""},                                      // overlong
        {"\xED\xA0\x80", "\"" + replacement + replacement + replacement + "\""},                    // a surrogate
        {"\xF4\x90\x80\x80", "\"" + replacement + replacement + replacement + replacement + "\""},  // past U+10FFFF
        {"\xE2\x82"
         "A",
         "\"" + replacement + replacement + "A\""},
    };
    for (const stringCase& test : cases) {
        EXPECT_EQ(jsonString(test.input), test.quoted) << test.input;
    }
}

TEST(jsonWriterTest, separatesMembersAndElements) {
    jsonWriter json;
    json.beginObject().number("a", -1).key("b").beginArray().null().boolean(true).beginObject().endObject();
    json.endArray().string("c", "x").key("d").beginArray().endArray().endObject();

    EXPECT_EQ(json.text(), "{\"a\":-1,\"b\":[null,true,{}],\"c\":\"x\",\"d\":[]}");
}

}  // namespace
}  // namespace vorlitane
