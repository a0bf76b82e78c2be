/*
 * Builds one nested document through chained calls and checks that commas fall between members and
 * elements, never after a key or an opening bracket.
 */
#include "cli/json_writer.h"

#include <gtest/gtest.h>

namespace vorlitane {
namespace {

TEST(jsonWriterTest, separatesMembersAndElements) {
    jsonWriter json;
    json.beginObject().number("a", -1).key("b").beginArray().null().boolean(true).beginObject().endObject();
    json.endArray().string("c", "x").key("d").beginArray().endArray().endObject();

    EXPECT_EQ(json.text(), "{\"a\":-1,\"b\":[null,true,{}],\"c\":\"x\",\"d\":[]}");
}

}  // namespace
}  // namespace vorlitane
