// The executable reader on small editor files made in memory, 64-bit as the
// editor is built and 32-bit, whose optional header differs: what it finds
// in a sound file, what a copy with other game files holds, and how it
// refuses damaged headers and resource trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "exe/editor_exe.h"
#include "exe/pe_image.h"
#include "savegame/builtin_files.h"
#include "savegame/data_area.h"
#include "support/pe_builder.h"

namespace vorlitane {
namespace {

using testing::builtPe;
using testing::peFormat;

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t get32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

bool sameFiles(const dataAreaFileSet& a, const dataAreaFileSet& b) {
    if (a.paths() != b.paths() || a.origin() != b.origin()) {
        return false;
    }
    const auto paths = a.paths();
    return std::all_of(paths.begin(), paths.end(), [&](const std::string& path) {
        const auto left = a.read(path);
        const auto right = b.read(path);
        return left && right && std::equal(left->begin(), left->end(), right->begin(), right->end());
    });
}

// Resources: version information first, then the data area (see buildEditor).
constexpr std::size_t versionResource = 0;
constexpr std::size_t areaResource = 1;

class peReaderTest : public ::testing::TestWithParam<peFormat> {
protected:
    peReaderTest()
        : area_(testing::smallDataArea()), editor_(testing::buildEditor(area_, standInDescription, 0, GetParam())) {}

    std::size_t entryOf(std::size_t resource) const { return editor_.section + editor_.dataEntries[resource]; }
    std::size_t fileOffsetOf(std::size_t resource) const {
        return get32(editor_.bytes, entryOf(resource)) - editor_.sectionRva + editor_.section;
    }

    std::vector<std::uint8_t> area_;
    builtPe editor_;
};

TEST_P(peReaderTest, readsTheFilesAndTheDescriptionItCarries) {
    const auto editor = editorExe::open(editor_.bytes);
    ASSERT_TRUE(editor.ok()) << editor.err().text();
    EXPECT_EQ(editor->areaCapacity(), area_.size());
    EXPECT_TRUE(sameFiles(editor->files(), *dataAreaFileSet::open(area_)));
    EXPECT_TRUE(editor->describedAs(standInDescription));
    // "Panzer General Save Editor" also ends the product name: only the
    // description's own value counts.
    EXPECT_FALSE(editor->describedAs(gameFilesDescription));
    EXPECT_FALSE(editor->describedAs(editorProductName));

    const auto image = peImage::parse(editor_.bytes);
    ASSERT_TRUE(image.ok());
    const auto area = image->findResource(10, dataAreaResourceId);
    ASSERT_TRUE(area.ok() && area->has_value());
    EXPECT_EQ((*area)->offset, fileOffsetOf(areaResource));
    EXPECT_EQ((*area)->size, area_.size());
    const auto missing = image->findResource(10, 101);
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->has_value());
}

TEST_P(peReaderTest, copyCarriesTheNewFilesAndChangesNothingElse) {
    const auto editor = editorExe::open(editor_.bytes);
    ASSERT_TRUE(editor.ok()) << editor.err().text();
    auto player = testing::smallDataArea(area_.size(), 9);
    player[24] = static_cast<std::uint8_t>(dataOrigin::gameFiles);
    const auto made = editor->withDataArea(player);
    ASSERT_EQ(made.size(), editor_.bytes.size());

    const auto reopened = editorExe::open(made);
    ASSERT_TRUE(reopened.ok()) << reopened.err().text();
    EXPECT_TRUE(sameFiles(reopened->files(), *dataAreaFileSet::open(player)));
    EXPECT_TRUE(reopened->describedAs(gameFilesDescription));
    EXPECT_FALSE(reopened->describedAs(standInDescription));

    const auto image = peImage::parse(made);
    EXPECT_EQ(get32(made, image->checksumOffset()), peChecksum(made, image->checksumOffset()));
    // Only the area, the description and the checksum differ.
    const std::size_t areaAt = fileOffsetOf(areaResource);
    const std::size_t versionAt = fileOffsetOf(versionResource);
    const std::size_t versionEnd = versionAt + get32(editor_.bytes, entryOf(versionResource) + 4);
    for (std::size_t at = 0; at < made.size(); ++at) {
        const bool mayDiffer = (at >= areaAt && at < areaAt + area_.size()) || (at >= versionAt && at < versionEnd) ||
                               (at >= image->checksumOffset() && at < image->checksumOffset() + 4);
        if (!mayDiffer) {
            ASSERT_EQ(made[at], editor_.bytes[at]) << "byte " << at;
        }
    }
}

// Every offset in the headers and the resource tree is the file's to choose:
// each damaged one ends in a refusal that names it, never in a read outside
// the file.
TEST_P(peReaderTest, refusesDamagedHeadersAndResourceTrees) {
    const std::size_t section = editor_.section;
    const std::size_t optional = 0x40 + 24;
    const std::size_t resourceDirectory = editor_.resourceDirectory;
    const std::size_t areaTypeEntry = section + editor_.root + 16;  // RCDATA sorts before RT_VERSION
    const std::size_t versionTypeEntry = areaTypeEntry + 8;
    const std::size_t areaLanguage = section + editor_.languageDirectories[areaResource];
    const std::string damaged = "the resource directory is damaged";
    struct badFile {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::string error;
    };
    const badFile cases[] = {
        {"the root lists more types than the tree holds",
         [&](auto& file) {
             file[section + editor_.root + 14] = 0xFF;
             file[section + editor_.root + 15] = 0xFF;
         },
         damaged},
        {"a directory lies past the end of the tree",
         [&](auto& file) { put32(file, areaTypeEntry + 4, 0x80000000 | 0x00FFFFF0); }, damaged},
        {"the RCDATA directory leads back to the root",
         [&](auto& file) { put32(file, areaTypeEntry + 4, 0x80000000 | static_cast<std::uint32_t>(editor_.root)); },
         "this editor carries no game data that can be replaced"},
        {"the version's language directory leads to itself",
         [&](auto& file) {
             const std::size_t language = editor_.languageDirectories[versionResource];
             put32(file, section + language + 20, 0x80000000 | static_cast<std::uint32_t>(language));
         },
         damaged},
        {"a data entry where the ids belong",
         [&](auto& file) { put32(file, versionTypeEntry + 4, static_cast<std::uint32_t>(editor_.dataEntries[0])); },
         damaged},
        {"a language directory that counts 40000 entries",
         [&](auto& file) {
             file[areaLanguage + 14] = 0x40;
             file[areaLanguage + 15] = 0x9C;
         },
         damaged},
        {"the area's data lies outside every section",
         [&](auto& file) { put32(file, entryOf(areaResource), 0x7FFF0000); }, damaged},
        {"the area runs past the end of its section",
         [&](auto& file) { put32(file, entryOf(areaResource) + 4, 0x10000000); }, damaged},
        {"the version information runs past the end of its section",
         [&](auto& file) { put32(file, entryOf(versionResource) + 4, 0xFFFFFFFF); }, damaged},
        {"the resource directory lies outside every section",
         [&](auto& file) { put32(file, resourceDirectory, 0x00500000); }, damaged},
        {"the resource directory is larger than its section",
         [&](auto& file) { put32(file, resourceDirectory + 4, 0x00100000); }, damaged},
        {"a section lies beyond the end of the file",
         [&](auto& file) { put32(file, editor_.sectionHeader + 20, 0xFFFFFE00); },
         "not a Windows program: a section lies beyond the end of the file"},
        {"the section table runs past the end of the file", [&](auto& file) { file[0x40 + 6] = 0xFF; },
         "not a Windows program: the section table is cut short"},
        {"the PE header lies past the end of the file", [&](auto& file) { put32(file, 0x3C, 0xFFFFFFF0); },
         "not a Windows program: no PE header"},
        {"an unknown optional header", [&](auto& file) { file[optional] = 0x07; },
         "not a Windows program: unknown optional header"},
        {"an optional header too short for its directories", [&](auto& file) { file[0x40 + 20] = 90; },
         "not a Windows program: the optional header is cut short"},
        {"no resource directory", [&](auto& file) { put32(file, editor_.directoryCount, 2); },
         "not the Vorlitane editor: its version information does not name it"},
    };
    for (const badFile& entry : cases) {
        auto file = editor_.bytes;
        entry.damage(file);
        const auto opened = editorExe::open(file);
        EXPECT_EQ(opened ? "opened" : opened.err().text(), entry.error) << entry.name;
    }
}

// A section without raw data may give any raw offset, one past the end of the
// file too; data placed in it has no bytes in the file.
TEST_P(peReaderTest, sectionWithoutRawDataPastTheEndYieldsNoRange) {
    auto file = editor_.bytes;
    const std::size_t second = editor_.sectionHeader + 40;
    const std::uint32_t secondRva = 0x00100000;
    file[0x40 + 6] = 2;
    put32(file, second + 8, 0x1000);       // virtual size
    put32(file, second + 12, secondRva);   // virtual address
    put32(file, second + 16, 0);           // no raw data
    put32(file, second + 20, 0xFFFFF000);  // far past the end of the file
    put32(file, entryOf(versionResource), secondRva);
    put32(file, entryOf(versionResource) + 4, 0);

    const auto image = peImage::parse(file);
    ASSERT_TRUE(image.ok()) << image.err().text();
    const auto version = image->findResource(16, 1);
    if (version.ok() && version->has_value()) {
        EXPECT_LE((*version)->offset + (*version)->size, file.size());
    } else {
        EXPECT_FALSE(version.ok());
    }
    const auto opened = editorExe::open(file);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.err().text(), "the resource directory is damaged");
}

INSTANTIATE_TEST_SUITE_P(formats, peReaderTest, ::testing::Values(peFormat::pe32Plus, peFormat::pe32),
                         [](const ::testing::TestParamInfo<peFormat>& format) {
                             return format.param == peFormat::pe32 ? "pe32" : "pe32Plus";
                         });

TEST(peChecksum, matchesAKnownValue) {
    // Words 0x0201 and 0x0403 with bytes 4 to 7 left out, plus the length 9.
    const std::vector<std::uint8_t> file = {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(peChecksum(file, 4), 0x0201u + 0x0403u + 9u);
}

// A description is read after its key and the zeros that pad the key to a
// 4-byte boundary; an empty text matches no description, even where the
// version information ends right after such padding. The program asks only
// for its own descriptions, none of them empty, and for those a skip of the
// padding that stopped two bytes short could not be seen: two bytes are
// shorter than any of them with its end.
TEST(editorDescription, anEmptyTextMatchesNoDescriptionAtTheVeryEnd) {
    std::vector<std::uint8_t> version = testing::versionInformation(editorProductName, standInDescription);
    for (const char c : std::string_view("FileDescription")) {
        version.insert(version.end(), {static_cast<std::uint8_t>(c), 0});
    }
    version.insert(version.end(), {0, 0, 0, 0});  // the key's end, then padding
    const testing::peResource resources[] = {{16, 1, version}, {10, dataAreaResourceId, testing::smallDataArea()}};
    const auto built = testing::buildPe(resources);  // the reader keeps a view of its bytes
    const auto editor = editorExe::open(built.bytes);
    ASSERT_TRUE(editor.ok()) << editor.err().text();
    EXPECT_TRUE(editor->describedAs(standInDescription));
    EXPECT_FALSE(editor->describedAs(""));
}

}  // namespace
}  // namespace vorlitane
