/*
 * Checks the game files carried inside the program and the in-memory file set that other tests use
 * in their place. Both are read through the fileSet interface, mostly by way of one helper that
 * turns a failed read into a test failure. Depending on the build's macros, further tests compare
 * the embedded bytes with their source files, pack those files again to compare whole areas, or
 * check the contents that other tests rely on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "savegame/builtin_files.h"
#include "savegame/file_set.h"

namespace vorlitane {
namespace {

std::string scenarioPath(int number) {
    // Pads to three digits: 7 becomes scenarios/GAME007.SCN. The number may have at most three
    // digits, since 3 - digits.size() is unsigned and would wrap for a fourth.
    std::string digits = std::to_string(number);
    return "scenarios/GAME" + std::string(3 - digits.size(), '0') + digits + ".SCN";
}

std::vector<std::uint8_t> bytesOf(const fileSet& files, const std::string& path) {
    auto read = files.read(path);
    if (!read) {
        // The failure is recorded and an empty vector returned, so a caller goes on; one that
        // indexes the bytes must check the size first.
        ADD_FAILURE() << path << ": " << read.err().text();
        return {};
    }
    return {read->begin(), read->end()};
}

TEST(builtinFiles, holdsExactlyTheEquipmentDatabaseAndTheScenarioDefinitions) {
    std::set<std::string> expected{"PANZEQUP.EQP"};
    for (int number = 1; number <= 38; ++number) {
        expected.insert(scenarioPath(number));
    }
    ASSERT_TRUE(builtinDataArea().ok()) << builtinDataArea().err().text();
    const std::vector<std::string> paths = builtinDataArea()->paths();
    // 1 database and 38 scenarios. The count is checked apart from the set comparison, because a
    // set would swallow a path listed twice.
    EXPECT_EQ(paths.size(), 39u);
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), expected);

    EXPECT_EQ(bytesOf(builtinFiles(), "PANZEQUP.EQP").size(), 21252u);
    for (int number = 1; number <= 38; ++number) {
        const auto size = bytesOf(builtinFiles(), scenarioPath(number)).size();
        EXPECT_GE(size, 447u) << scenarioPath(number);
        EXPECT_LE(size, 3485u) << scenarioPath(number);
    }
}

TEST(builtinFiles, refusesEveryPathThatIsNotExactlyAFileOfTheSet) {
    using namespace std::string_literals;
    // The paths probe both ends of the number range, letter case, a missing folder or padding, and
    // extra or lost characters at either end. The s suffix matters for the one ending in \0: it
    // keeps that byte, giving 13 characters, where a plain C string would stop at 12 and name a
    // real file.
    for (const std::string& path :
         {"scenarios/GAME039.SCN"s, "scenarios/GAME000.SCN"s, "panzequp.eqp"s, "scenarios/game001.scn"s, "GAME001.SCN"s,
          "scenarios/GAME1.SCN"s, "scenarios/"s, "scenarios"s, ""s, "/PANZEQUP.EQP"s, "PANZEQUP.EQ"s, "PANZEQUP.EQP\0"s,
          "PANZEQUP.EQP "s}) {
        const auto read = builtinFiles().read(path);
        ASSERT_FALSE(read.ok()) << '"' << path << '"';
        EXPECT_EQ(read.err().text(), "built-in file not found: " + path);
        EXPECT_EQ(read.err().code(), errorCode::notFound);
    }
}

#ifdef VORLITANE_EMBEDDED_MANIFEST
// Each embedded file holds the bytes of the file it was made from, whatever the
// data folder (the manifest pairs each path with its source file).
TEST(builtinFiles, holdsTheBytesOfTheDataFolderUnchanged) {
    std::ifstream manifest(VORLITANE_EMBEDDED_MANIFEST);
    ASSERT_TRUE(manifest) << VORLITANE_EMBEDDED_MANIFEST;
    int compared = 0;
    for (std::string line; std::getline(manifest, line);) {
        // Each line reads path|source and is split at the first bar.
        const auto bar = line.find('|');
        ASSERT_NE(bar, std::string::npos) << line;
        const std::string path = line.substr(0, bar);
        // Binary mode keeps the bytes as stored; text mode on Windows would turn CR LF into LF and
        // spoil the comparison.
        std::ifstream source(line.substr(bar + 1), std::ios::binary);
        ASSERT_TRUE(source) << line;
        const std::vector<std::uint8_t> expected{std::istreambuf_iterator<char>(source), {}};
        EXPECT_EQ(bytesOf(builtinFiles(), path), expected) << path;
        ++compared;
    }
    // Without this count an empty manifest would pass, as the loop would compare nothing.
    EXPECT_EQ(compared, 39);
}

// make-editor packs a player's files with packDataArea; the build packs them
// with its own script. An editor made either way must carry the same bytes.
TEST(builtinFiles, areaIsWhatPackDataAreaMakesOfTheSameFiles) {
    std::ifstream manifest(VORLITANE_EMBEDDED_MANIFEST);
    ASSERT_TRUE(manifest) << VORLITANE_EMBEDDED_MANIFEST;
    std::vector<std::vector<std::uint8_t>> contents;
    std::vector<std::string> paths;
    for (std::string line; std::getline(manifest, line);) {
        const auto bar = line.find('|');
        std::ifstream source(line.substr(bar + 1), std::ios::binary);
        contents.emplace_back(std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>());
        paths.push_back(line.substr(0, bar));
    }
    // The entries are made once both vectors are complete, because growth can move their elements
    // and would invalidate any view into them.
    std::vector<namedFile> files;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        files.push_back({paths[i], contents[i]});
    }
    // Origin, capacity and order of the files must equal those of the build, since the comparison
    // covers the whole area, header and unused tail included.
    const auto packed = packDataArea(files, static_cast<dataOrigin>(VORLITANE_DATA_ORIGIN), dataAreaCapacity);
    ASSERT_TRUE(packed.ok()) << packed.err().text();
    const auto area = builtinDataAreaBytes();
    EXPECT_TRUE(std::equal(area.begin(), area.end(), packed->begin(), packed->end()));
    EXPECT_EQ(area.size(), dataAreaCapacity);
}
#endif

#ifdef VORLITANE_STANDIN_DATA
// What the editor's tests rely on finding in the stand-in set.
TEST(standinData, equipmentDatabaseHasTheGameShapeAndPlainStandinNames) {
    const auto bytes = bytesOf(builtinFiles(), "PANZEQUP.EQP");
    ASSERT_EQ(bytes.size(), 21252u);
    // The database begins with a count of 425, low byte first, followed by records of 50 bytes: 2
    // + 425 * 50 = 21252. Record 0, in bytes 2 to 51, is blank, so the loop below starts at type
    // 1.
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), 425);
    EXPECT_TRUE(std::all_of(bytes.begin() + 2, bytes.begin() + 52, [](std::uint8_t b) { return b == 0; }));

    int withoutFuel = 0;
    int fuelledTransports = 0;
    for (std::size_t type = 1; type < 425; ++type) {
        const auto record = bytes.begin() + 2 + 50 * static_cast<std::ptrdiff_t>(type);
        // The name takes up to 20 bytes and ends at the first zero; without a zero all 20 belong
        // to it.
        const std::string name(record, std::find(record, record + 20, 0));
        EXPECT_EQ(name.rfind("Standin ", 0), 0u) << "type " << type << ": " << name;
        const std::uint8_t fuel = record[37];
        withoutFuel += fuel == 0 ? 1 : 0;
        const bool transport = name.find("Truck") != std::string::npos || name.find("Carrier") != std::string::npos;
        fuelledTransports += transport && fuel > 0 ? 1 : 0;
    }
    EXPECT_GE(withoutFuel, 40);
    EXPECT_GE(fuelledTransports, 20);
}

TEST(standinData, scenarioDefinitionsCoverTheEdgesOfTheLimits) {
    // The first scenario has the smallest size that the range test above accepts; the flag for
    // 3485 bytes below covers the largest.
    EXPECT_EQ(bytesOf(builtinFiles(), scenarioPath(1)).size(), 447u);
    // Each flag stays set once some scenario meets its edge, so the edges may be spread over the
    // 38 files.
    bool noSecondary = false, byte20Above99 = false, primary80 = false, secondary92 = false;
    bool oneTurn = false, ninetyNineTurns = false, largest = false;
    for (int number = 1; number <= 38; ++number) {
        const auto bytes = bytesOf(builtinFiles(), scenarioPath(number));
        // Keeps the fixed indexes below, up to 21, within the vector.
        ASSERT_GE(bytes.size(), 34u);
        EXPECT_TRUE(bytes[18] >= 1 && bytes[18] <= 80 && bytes[19] <= 92 && bytes[21] >= 1 && bytes[21] <= 99)
            << scenarioPath(number);
        noSecondary |= bytes[19] == 0;
        byte20Above99 |= bytes[20] > 99;
        primary80 |= bytes[18] == 80;
        secondary92 |= bytes[19] == 92;
        oneTurn |= bytes[21] == 1;
        ninetyNineTurns |= bytes[21] == 99;
        largest |= bytes.size() == 3485;
    }
    EXPECT_TRUE(noSecondary);
    EXPECT_TRUE(byte20Above99);
    EXPECT_TRUE(primary80);
    EXPECT_TRUE(secondary92);
    EXPECT_TRUE(oneTurn);
    EXPECT_TRUE(ninetyNineTurns);
    EXPECT_TRUE(largest);
}
#endif

// A second put under the same path replaces the contents, even with shorter ones, and erase leaves
// the other files alone. A missing file gives the same text and code as in the built-in set, so
// code tested with this set sees the same failure.
TEST(memoryFileSet, readsWhatWasPutLastAndNothingAfterErase) {
    memoryFileSet files;
    files.put("scenarios/GAME001.SCN", {1, 2, 3});
    files.put("PANZEQUP.EQP", {9});
    EXPECT_EQ(bytesOf(files, "scenarios/GAME001.SCN"), (std::vector<std::uint8_t>{1, 2, 3}));

    files.put("scenarios/GAME001.SCN", {4, 5});
    EXPECT_EQ(bytesOf(files, "scenarios/GAME001.SCN"), (std::vector<std::uint8_t>{4, 5}));

    files.erase("scenarios/GAME001.SCN");
    const auto read = files.read("scenarios/GAME001.SCN");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.err().text(), "built-in file not found: scenarios/GAME001.SCN");
    EXPECT_EQ(read.err().code(), errorCode::notFound);
    EXPECT_EQ(bytesOf(files, "PANZEQUP.EQP"), (std::vector<std::uint8_t>{9}));
}

TEST(memoryFileSet, keepsAnEmptyFileApartFromAMissingOne) {
    memoryFileSet files;
    files.put("PANZEQUP.EQP", {});
    const auto read = files.read("PANZEQUP.EQP");
    ASSERT_TRUE(read.ok());
    // An empty file is a successful read of no bytes, so callers must test the result and not the
    // size. The last check shows that paths are case-sensitive here too.
    EXPECT_TRUE(read->empty());
    EXPECT_FALSE(files.read("panzequp.eqp").ok());
}

}  // namespace
}  // namespace vorlitane
