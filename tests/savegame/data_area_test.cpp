/*
 * Checks the packed area that holds the game files in one block of bytes. packDataArea writes a
 * header, a directory and the files, and dataAreaFileSet::open checks such a block and serves the
 * files by path. The tests run areas through both, try the limits on names, sizes and origins, and
 * then damage single fields of a good area to see each one refused with its own message. Several
 * expected numbers follow from the layout, so a change to it must be carried into them.
 */
#include "savegame/data_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "savegame/game_data.h"

namespace vorlitane {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Overwrites four bytes with the lowest first, as the area stores its numbers: 1025 becomes 01 04
// 00 00. All four must lie inside the area.
void putNumber(std::vector<std::uint8_t>& area, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        area[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

class dataAreaTest : public ::testing::Test {
protected:
    // Three files of odd sizes, so that alignment gaps show; the equipment
    // database second, so that nothing depends on its place.
    std::vector<std::uint8_t> first = bytesOf("scenario one");
    std::vector<std::uint8_t> equipment = bytesOf("equipment bytes");
    std::vector<std::uint8_t> empty;
    // Built from the three vectors above, which must therefore be declared before it.
    std::vector<namedFile> files{
        {"scenarios/GAME001.SCN", first}, {"PANZEQUP.EQP", equipment}, {"scenarios/GAME002.SCN", empty}};

    // Gives a new area on each call, filled up to the capacity, so a test may alter it freely.
    std::vector<std::uint8_t> packed(std::size_t capacity = 1024) {
        auto area = packDataArea(files, dataOrigin::gameFiles, capacity);
        EXPECT_TRUE(area.ok()) << area.err().text();
        return area.ok() ? *area : std::vector<std::uint8_t>{};
    }
};

TEST_F(dataAreaTest, servesEveryPackedFileByItsPathAndNothingElse) {
    const auto area = packed();
    ASSERT_EQ(area.size(), 1024u);
    const auto set = dataAreaFileSet::open(area);
    ASSERT_TRUE(set.ok()) << set.err().text();
    // The paths come back in the order they were packed, not sorted.
    EXPECT_EQ(set->paths(),
              (std::vector<std::string>{"scenarios/GAME001.SCN", "PANZEQUP.EQP", "scenarios/GAME002.SCN"}));
    for (const namedFile& file : files) {
        const auto read = set->read(file.path);
        ASSERT_TRUE(read.ok()) << file.path;
        EXPECT_TRUE(std::equal(read->begin(), read->end(), file.bytes.begin(), file.bytes.end())) << file.path;
    }
    EXPECT_EQ(set->origin(), dataOrigin::gameFiles);
    EXPECT_EQ(set->equipmentDigest(), sha256(equipment));
    const auto missing = set->read("scenarios/GAME003.SCN");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.err().text(), "built-in file not found: scenarios/GAME003.SCN");
}

TEST_F(dataAreaTest, recordsTheOriginAndNoDigestForASetWithoutEquipment) {
    // Removes PANZEQUP.EQP, the second entry. Such a set is still valid; its digest is then the
    // value-initialised one, not the hash of empty input.
    files.erase(files.begin() + 1);
    const auto area = packDataArea(files, dataOrigin::standIn, 512);
    ASSERT_TRUE(area.ok());
    const auto set = dataAreaFileSet::open(*area);
    ASSERT_TRUE(set.ok()) << set.err().text();
    EXPECT_EQ(set->origin(), dataOrigin::standIn);
    EXPECT_EQ(set->equipmentDigest(), sha256Digest{});
}

TEST_F(dataAreaTest, refusesFilesThatCannotBeStoredOrDoNotFit) {
    // 64 + 3 * 48 + 12 + 15 (+1 alignment) = 236 bytes in use.
    EXPECT_TRUE(packDataArea(files, dataOrigin::gameFiles, 236).ok());
    // One byte below the exact need. The message counts the alignment byte after the 15 bytes of
    // equipment as well.
    const auto tooSmall = packDataArea(files, dataOrigin::gameFiles, 235);
    ASSERT_FALSE(tooSmall.ok());
    EXPECT_EQ(tooSmall.err().text(), "the game files take 236 bytes, more than the 235 that the editor has room for");

    // Refused are an empty name, one of 40 characters, which leaves no room for the closing zero
    // in the 40-byte field, a space and bytes beyond ASCII. The name of 39 characters below is the
    // longest that fits.
    for (const std::string& path :
         {std::string(), std::string(40, 'A'), std::string("with space"), std::string("caf\xc3\xa9")}) {
        std::vector<namedFile> one{{path, first}};
        const auto refused = packDataArea(one, dataOrigin::gameFiles, 1024);
        ASSERT_FALSE(refused.ok()) << path;
        EXPECT_EQ(refused.err().text(), "cannot store the file name '" + path + "' in a game data area");
    }
    EXPECT_TRUE(packDataArea(std::vector<namedFile>{{std::string(39, 'A'), first}}, dataOrigin::gameFiles, 1024).ok());
    // Files and origin must agree: an origin with game data needs at least one file, and
    // noGameData allows none.
    EXPECT_FALSE(packDataArea({}, dataOrigin::gameFiles, 1024).ok());
    EXPECT_FALSE(packDataArea({}, dataOrigin::standIn, 1024).ok());
    const auto dataInNoDataArea = packDataArea(files, dataOrigin::noGameData, 1024);
    ASSERT_FALSE(dataInNoDataArea.ok());
    EXPECT_EQ(dataInNoDataArea.err().text(), "an area without game data holds no files");
}

// The downloaded editor's area: a header and nothing else, and every read,
// the equipment database first, says what is missing and how to get it.
TEST(dataArea, anAreaWithoutGameDataServesNoFileAndSaysHowToGetThem) {
    const auto area = packDataArea({}, dataOrigin::noGameData, 256);
    ASSERT_TRUE(area.ok()) << area.err().text();
    EXPECT_TRUE(std::all_of(area->begin() + 64, area->end(), [](std::uint8_t b) { return b == 0; }));
    const auto set = dataAreaFileSet::open(*area);
    ASSERT_TRUE(set.ok()) << set.err().text();
    EXPECT_EQ(set->origin(), dataOrigin::noGameData);
    EXPECT_FALSE(carriesGameData(*set));
    EXPECT_TRUE(set->paths().empty());
    EXPECT_EQ(set->equipmentDigest(), sha256Digest{});

    const std::string missing =
        "this program carries no game data: make your editor from the game's files (start vorlitane.exe, or run "
        "pgsave make-editor GAME-FOLDER EDITOR.exe), or give pgsave --game-data GAME-FOLDER";
    // The message has to survive the layer above: loadEquipment passes it on unchanged, while
    // loadScenario puts its own words in front.
    gameData data(*set);
    const auto equipment = data.loadEquipment();
    ASSERT_FALSE(equipment.ok());
    EXPECT_EQ(equipment.err().text(), missing);
    EXPECT_TRUE(data.equipmentData().empty());
    const auto scenario = data.loadScenario(1);
    ASSERT_FALSE(scenario.ok());
    EXPECT_EQ(scenario.err().text(), "cannot find scenario definition: " + missing);

    const std::vector<std::uint8_t> nothing;
    // A single empty file is enough here: what counts for carriesGameData is the origin, not the
    // amount of data.
    const std::vector<namedFile> one{{"PANZEQUP.EQP", nothing}};
    for (const dataOrigin origin : {dataOrigin::standIn, dataOrigin::gameFiles}) {
        const auto withFiles = dataAreaFileSet::open(*packDataArea(one, origin, 256));
        ASSERT_TRUE(withFiles.ok());
        EXPECT_TRUE(carriesGameData(*withFiles));
    }
}

// The game's own set must always fit, with room for larger files than any it
// has: its database and 38 scenario definitions of twice the largest size.
TEST(dataArea, holdsTheGameFilesWithRoomToSpare) {
    const std::vector<std::uint8_t> equipment(21252, 1);
    // Twice 3485 is 6970 bytes. Header, 39 directory entries, database and 38 such scenarios come
    // to 64 + 1872 + 21252 + 264860 = 288048 bytes before alignment, which the capacity must hold.
    const std::vector<std::uint8_t> scenario(std::size_t{2} * 3485, 2);
    std::vector<namedFile> files{{"PANZEQUP.EQP", equipment}};
    for (int number = 1; number <= 38; ++number) {
        files.push_back(
            {"scenarios/GAME0" + std::string(number < 10 ? "0" : "") + std::to_string(number) + ".SCN", scenario});
    }
    const auto area = packDataArea(files, dataOrigin::gameFiles, dataAreaCapacity);
    ASSERT_TRUE(area.ok()) << area.err().text();
    EXPECT_TRUE(dataAreaFileSet::open(*area).ok());
}

// Each damage the reader must notice before it serves a byte.
TEST_F(dataAreaTest, refusesADamagedAreaSayingWhatIsWrong) {
    struct damage {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> apply;
        const char* detail;
    };
    // The header takes 64 bytes and each directory entry 48: 40 for the name, then the offset at
    // 40 and the length at 44. With three files the contents begin at 64 + 3 * 48 = 208, so the
    // first file fills 208 to 219 and the equipment 220 to 234.
    constexpr std::size_t directory = 64;
    constexpr std::size_t secondEntry = directory + 48;
    // In the header, the bytes in use stand at 16, the file count at 20 and the origin at 24;
    // messages count files from 1. A count of 4 fails because its directory would end at 256, past
    // the 236 in use. The length 0xFFFFFFF0 added to offset 220 wraps to 204 in 32 bits, so the
    // bounds check must not rely on such a sum. With 230 bytes in use, file 2 ends too late at
    // 235. Byte 228 lies inside the equipment and byte 40 inside its stored digest.
    const damage cases[] = {
        {"no header", [](auto& a) { a[0] = 'X'; }, "it does not begin with the data area header"},
        {"shorter than a header", [](auto& a) { a.resize(63); }, "it does not begin with the data area header"},
        {"more in use than there is", [](auto& a) { putNumber(a, 16, 1025); }, "it claims 1025 bytes in use of 1024"},
        {"no files", [](auto& a) { putNumber(a, 20, 0); }, "its file count 0 is out of range"},
        {"too many files", [](auto& a) { putNumber(a, 20, 65); }, "its file count 65 is out of range"},
        {"directory beyond the files", [](auto& a) { putNumber(a, 20, 4); }, "its file count 4 is out of range"},
        {"unknown origin", [](auto& a) { putNumber(a, 24, 3); }, "unknown origin 3"},
        {"files in an area without game data", [](auto& a) { putNumber(a, 24, 2); },
         "its file count 3 is out of range"},
        {"reserved field set", [](auto& a) { a[28] = 1; }, "unknown origin 1"},
        {"name without its end", [](auto& a) { std::memset(&a[secondEntry], 'A', 40); }, "file 2 has no valid name"},
        {"empty name", [](auto& a) { a[secondEntry] = 0; }, "file 2 has no valid name"},
        {"file inside the directory", [](auto& a) { putNumber(a, secondEntry + 40, 100); },
         "file 2 (PANZEQUP.EQP) lies outside the area"},
        {"file beyond the end", [](auto& a) { putNumber(a, secondEntry + 44, 0xFFFFFFF0); },
         "file 2 (PANZEQUP.EQP) lies outside the area"},
        {"file past what is in use", [](auto& a) { putNumber(a, 16, 230); },
         "file 2 (PANZEQUP.EQP) lies outside the area"},
        {"a name twice", [](auto& a) { std::memcpy(&a[directory + std::size_t{2} * 48], "PANZEQUP.EQP\0", 13); },
         "file 3 (PANZEQUP.EQP) is listed twice"},
        {"equipment changed", [](auto& a) { a[228] ^= 1; }, "the digest of PANZEQUP.EQP does not match the file"},
        {"digest changed", [](auto& a) { a[40] ^= 1; }, "the digest of PANZEQUP.EQP does not match the file"},
    };
    for (const damage& entry : cases) {
        // Each case starts from an intact area, so the message can come from its own damage alone.
        auto area = packed();
        entry.apply(area);
        const auto set = dataAreaFileSet::open(area);
        ASSERT_FALSE(set.ok()) << entry.name;
        EXPECT_EQ(set.err().text(), std::string("game data area is damaged: ") + entry.detail) << entry.name;
    }
    // Empty input must be refused too, before any header field is read.
    EXPECT_FALSE(dataAreaFileSet::open({}).ok());
}

}  // namespace
}  // namespace vorlitane
