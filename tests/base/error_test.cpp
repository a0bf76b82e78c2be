/*
 * Pins down how errors chain and how a result holds one of two sides. Wrapping puts a new message
 * in front of an existing error, and text, cause, rootCause and hasCode are then read back through
 * the chain. The result tests cover values, errors and the void form, and end with reads of the
 * side that is not held.
 */
#include <gtest/gtest.h>

#include "base/error.h"
#include "base/result.h"

namespace vorlitane {
namespace {

TEST(Error, WrappingReadsContextColonCauseAndKeepsTheCause) {
    const error root("open /saves/GAME.SV1: No such file or directory", errorCode::notFound);
    const error wrapped = error::wrap("cannot open saved game", root);
    const error twice = error::wrap("outer", wrapped);

    EXPECT_EQ(wrapped.text(), "cannot open saved game: open /saves/GAME.SV1: No such file or directory");
    EXPECT_EQ(twice.text(), "outer: cannot open saved game: open /saves/GAME.SV1: No such file or directory");
    EXPECT_EQ(twice.message(), "outer");
    ASSERT_NE(twice.cause(), nullptr);
    EXPECT_EQ(twice.cause()->message(), "cannot open saved game");
    // Compares addresses: rootCause must refer to the error stored two levels down in the chain,
    // not to a copy.
    EXPECT_EQ(&twice.rootCause(), twice.cause()->cause());
    EXPECT_EQ(twice.rootCause().text(), root.text());
    // The code was given to the innermost error only, so hasCode has to look through both
    // wrappers.
    EXPECT_TRUE(twice.hasCode(errorCode::notFound));
    EXPECT_FALSE(twice.hasCode(errorCode::alreadyExists));
}

TEST(Error, APlainErrorHasNoCause) {
    const error plain("save file is too short");
    EXPECT_EQ(plain.text(), "save file is too short");
    EXPECT_EQ(plain.cause(), nullptr);
    EXPECT_EQ(&plain.rootCause(), &plain);
    EXPECT_EQ(plain.code(), errorCode::other);
}

TEST(Result, HoldsEitherAValueOrAnError) {
    result<int> value(42);
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value, 42);

    result<int> failure(error("no"));
    ASSERT_FALSE(failure.ok());
    EXPECT_EQ(failure.err().text(), "no");

    result<void> done = success();
    EXPECT_TRUE(done.ok());
    result<void> failed = error("bad");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.err().text(), "bad");
}

TEST(ResultDeathTest, ReadingTheWrongSideAborts) {
    result<int> failure(error("no"));
    // The death check runs the statement in a child process, so the test itself lives on to try
    // the opposite case.
    EXPECT_DEATH((void)failure.value(), "");
    result<int> value(1);
    EXPECT_DEATH((void)value.err(), "");
}

}  // namespace
}  // namespace vorlitane
