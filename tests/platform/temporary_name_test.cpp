/*
 * Checks how createWithFreshName retries and what randomNamePart yields, without touching a disk.
 * A scripted object supplies both callbacks: one draws the next name part, the other pretends to
 * create the path and fails when that part is marked as taken. The two share one field, so the
 * script relies on a part being drawn before each creation. The tests then compare the outcome and
 * the number of paths tried.
 */
#include "platform/temporary_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/path.h"

namespace vorlitane {
namespace {

// Hands out the given name parts in order and records every path tried.
struct scriptedCreation {
    scriptedCreation(std::vector<std::string> parts, std::set<std::string> takenParts,
                     errorCode failure = errorCode::alreadyExists)
        : parts(std::move(parts)), takenParts(std::move(takenParts)), failure(failure) {}

    std::vector<std::string> parts;
    std::set<std::string> takenParts;
    // The code every refused creation reports. With alreadyExists the loop draws again; the other
    // codes tested must end it at the first try.
    errorCode failure;
    std::vector<std::string> tried;
    std::size_t next = 0;
    std::string current;

    result<temporaryFile> run() {
        return createWithFreshName(
            "saves", ".vorlitane-", ".tmp",
            [this](const std::string& path) -> result<fileHandle> {
                tried.push_back(path);
                if (takenParts.count(current) != 0) {
                    return error("create " + path + ": taken", failure);
                }
                return fileHandle{7};
            },
            [this] {
                // The index wraps round, so one part can be handed out again and again, as the
                // hundred-try test needs. The list must not be empty, since the remainder by zero
                // is undefined.
                current = parts[next++ % parts.size()];
                return current;
            });
    }
};

TEST(createWithFreshName, drawsNewNamesWhileTheNameIsTaken) {
    scriptedCreation creation{{"aaaa", "bbbb", "cccc"}, {"aaaa", "bbbb"}};
    const auto created = creation.run();
    ASSERT_TRUE(created.ok()) << created.err().text();
    EXPECT_EQ(created->path, joinPath("saves", ".vorlitane-cccc.tmp"));
    EXPECT_EQ(created->handle.value, 7);
    EXPECT_EQ(creation.tried.size(), 3u);
}

TEST(createWithFreshName, givesUpAfterAHundredTakenNames) {
    scriptedCreation creation{{"aaaa"}, {"aaaa"}};
    const auto created = creation.run();
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.err().code(), errorCode::alreadyExists);
    EXPECT_EQ(created.err().text(), "create " + joinPath("saves", ".vorlitane-aaaa.tmp") + ": taken");
    EXPECT_EQ(creation.tried.size(), 100u);
}

TEST(createWithFreshName, returnsOtherFailuresAtOnce) {
    for (const errorCode code : {errorCode::notFound, errorCode::accessDenied, errorCode::other}) {
        // The second part is free, so a loop that went on after the failure would succeed with
        // bbbb and trip the assertion below.
        scriptedCreation creation{{"aaaa", "bbbb"}, {"aaaa"}, code};
        const auto created = creation.run();
        ASSERT_FALSE(created.ok());
        EXPECT_EQ(created.err().code(), code);
        EXPECT_EQ(creation.tried.size(), 1u);
    }
}

TEST(randomNamePart, isTwelveLowerCaseLettersOrDigitsAndVaries) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string part = randomNamePart();
        ASSERT_EQ(part.size(), 12u) << part;
        for (const char c : part) {
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << part;
        }
        seen.insert(part);
    }
    // 36 symbols in 12 places give about 4.7e18 parts, so a repeat among 200 evenly drawn ones
    // would point to a broken generator rather than chance.
    EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace vorlitane
