/*
 * Hashes each text of a fixed table through one helper and compares the lowercase hex digest with
 * the expected one.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlitane {
namespace {

std::string digestOf(const std::string& text) {
    // The length comes from the string, so the empty text becomes an empty vector.
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return hexText(sha256(bytes));
}

// Published test vectors, and lengths on both sides of the one- and two-block
// padding (55, 56 and 64 bytes), where an off-by-one shows.
TEST(sha256, matchesPublishedDigests) {
    struct testCase {
        std::string input;
        const char* digest;
    };
    // Padding adds a marker byte and an 8-byte length: 55 + 9 = 64 fills one block, 56 + 9 = 65
    // needs a second. The million letters are exactly 15625 blocks, so their padding gets a block
    // to itself.
    const testCase cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const testCase& entry : cases) {
        // A mismatch doesn't stop the loop; the length printed tells the entries apart, except the
        // two of 56 bytes.
        EXPECT_EQ(digestOf(entry.input), entry.digest) << "length " << entry.input.size();
    }
}

}  // namespace
}  // namespace vorlitane
