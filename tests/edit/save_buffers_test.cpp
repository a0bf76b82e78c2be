// The buffers one edit leaves for the next.
#include "edit/save_buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace vorlitane {
namespace {

using bytes = std::vector<std::uint8_t>;

// The store is per thread and lives as long as the test program: each test
// starts from an empty one.
void emptyTheStore() {
    // Each call takes one kept buffer out, and the temporary frees it at once. A capacity of 0
    // means that nothing is left.
    while (reusedSaveBuffer().capacity() != 0) {
    }
}

bytes bufferOf(std::size_t capacity) {
    bytes buffer;
    // The tests compare capacities exactly, so they rely on the library reserving what was asked
    // and no more, though the standard allows more.
    buffer.reserve(capacity);
    return buffer;
}

class saveBuffersTest : public ::testing::Test {
protected:
    void SetUp() override { emptyTheStore(); }
    void TearDown() override { emptyTheStore(); }
};

TEST_F(saveBuffersTest, aKeptBufferComesBackWithItsMemoryAndBytes) {
    bytes buffer = {1, 2, 3};
    // Taken before the move, since a moved-from vector no longer owns this memory. The same
    // address later proves that nothing was allocated or copied.
    const auto* const memory = buffer.data();
    keepSaveBuffer(std::move(buffer));

    const bytes again = reusedSaveBuffer();
    EXPECT_EQ(again.data(), memory);
    EXPECT_EQ(again, (bytes{1, 2, 3}));
    EXPECT_EQ(reusedSaveBuffer().capacity(), 0u) << "a buffer is given out once";
}

TEST_F(saveBuffersTest, theTwoLargestAreKept) {
    struct keptCase {
        const char* label;
        std::vector<std::size_t> given;
        std::vector<std::size_t> kept;  // capacities, in any order
    };
    const std::vector<keptCase> cases = {
        {"none", {}, {}},
        {"one", {200001}, {200001}},
        {"two", {24203, 200001}, {24203, 200001}},
        {"a third larger one replaces the smallest", {24203, 100, 200001}, {24203, 200001}},
        {"a third smaller one is freed", {24203, 200001, 100}, {24203, 200001}},
        {"an empty one is no buffer", {24203, 0}, {24203}},
        {"none larger than a readable file", {largestReadableFile + 2}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const std::size_t capacity : c.given) {
            keepSaveBuffer(bufferOf(capacity));
        }
        std::vector<std::size_t> kept;
        // Drains the store as it counts, so the next case starts empty.
        for (bytes buffer = reusedSaveBuffer(); buffer.capacity() != 0; buffer = reusedSaveBuffer()) {
            kept.push_back(buffer.capacity());
        }
        // Only the found capacities are sorted, so the expected ones must be listed in ascending
        // order.
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(saveBuffersTest, aCopyTakesAKeptBufferAndHoldsOnlyItsBytes) {
    // Longer than the source and filled with another value, so a leftover length or byte would
    // show in the copy.
    bytes old(1000, 0xEE);
    const auto* const memory = old.data();
    keepSaveBuffer(std::move(old));

    const bytes source = {5, 6, 7, 8};
    const bytes copy = reusedCopyOf(source);
    EXPECT_EQ(copy, source);
    EXPECT_EQ(copy.data(), memory);

    // The first copy still owns the one buffer that was kept, so this call has to allocate its
    // own.
    EXPECT_EQ(reusedCopyOf(source), source) << "and without a kept buffer";
}

}  // namespace
}  // namespace vorlitane
