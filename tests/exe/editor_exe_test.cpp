// The editor .exe of this build, read and rewritten as make-editor does, and
// checked with Windows' own readers of version information.
#include "exe/editor_exe.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "savegame/builtin_files.h"
#include "savegame/game_folder.h"
#include "support/game_files.h"
#include "support/pe_builder.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"

namespace vorlitane {
namespace {

// Builds paths from the folder of the running test program, so the tests do not depend on the
// current directory.
std::string besideThisTest(const std::string& relative) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::string path = fromUtf16(std::wstring_view(self));
    // The 1 keeps the separator: C:\out\a_test.exe becomes C:\out\, and the relative path is
    // appended to that.
    path.erase(path.find_last_of("\\/") + 1);
    return path + relative;
}

// The macro has to hold a path relative to the folder of this test program.
std::vector<std::uint8_t> builtEditor() { return testing::readWholeFile(besideThisTest(VORLITANE_EDITOR_FROM_TEST)); }

// Reads four bytes with the lowest first, as PE files store numbers: 78 56 34 12 gives 0x12345678.
std::uint32_t storedChecksum(const std::vector<std::uint8_t>& file, std::size_t at) {
    return std::uint32_t{file[at]} | std::uint32_t{file[at + 1]} << 8 | std::uint32_t{file[at + 2]} << 16 |
           std::uint32_t{file[at + 3]} << 24;
}

std::string descriptionOf(const std::string& path) {
    const std::wstring wide = toUtf16<wchar_t>(path);
    // The first call asks for the size alone and returns 0 for a file without version information,
    // which leaves the vector empty.
    std::vector<char> info(GetFileVersionInfoSizeW(wide.c_str(), nullptr));
    if (info.empty() || !GetFileVersionInfoW(wide.c_str(), 0, static_cast<DWORD>(info.size()), info.data())) {
        return "(no version information)";
    }
    void* value = nullptr;
    UINT length = 0;
    // The block is named by language and code page in hexadecimal: 0409 is US English and 04B0 is
    // 1200, Unicode. A description stored under another pair would not be found.
    if (!VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\FileDescription", &value, &length)) {
        return "(no description)";
    }
    // For a string the length is in characters and includes the closing NUL, which must not end up
    // in the result. The value points into info, so it is converted before info goes away.
    return fromUtf16UpToNul(static_cast<const wchar_t*>(value), length);
}

// A player's set unlike the stand-in one.
std::vector<std::uint8_t> playerArea(const memoryFileSet& files) {
    std::vector<namedFile> named;
    for (const std::string& path : gameFilePaths()) {
        // Dereferenced without a check, so the set has to hold every path that gameFilePaths()
        // lists.
        named.push_back({path, *files.read(path)});
    }
    return *packDataArea(named, dataOrigin::gameFiles, dataAreaCapacity);
}

TEST(editorExe, readsTheGameFilesTheEditorCarries) {
    const auto file = builtEditor();
    const auto editor = editorExe::open(file);
    ASSERT_TRUE(editor.ok()) << editor.err().text();
    EXPECT_EQ(editor->areaCapacity(), dataAreaCapacity);
    // This test program carries the same area as the editor beside it.
    ASSERT_TRUE(builtinDataArea().ok());
    EXPECT_TRUE(testing::carriesGameFiles(editor->files(), *builtinDataArea()));
    EXPECT_EQ(editor->files().origin(), builtinDataArea()->origin());
}

TEST(editorExe, copyCarriesTheNewFilesAndNothingOfTheOld) {
    const auto file = builtEditor();
    const auto editor = editorExe::open(file);
    ASSERT_TRUE(editor.ok()) << editor.err().text();
    // These numbers make a set that differs from the one in the built editor. The search for old
    // bytes below relies on that, as a file equal in both sets would be found in the copy.
    const memoryFileSet player = testing::makeGameFiles({.primarySlots = 33, .secondarySlots = 4, .turnLimit = 17});
    const auto made = editor->withDataArea(playerArea(player));
    // The new area takes the room of the old one, so the file neither grows nor shrinks.
    ASSERT_EQ(made.size(), file.size());

    const auto reopened = editorExe::open(made);
    ASSERT_TRUE(reopened.ok()) << reopened.err().text();
    EXPECT_EQ(reopened->files().origin(), dataOrigin::gameFiles);
    EXPECT_TRUE(testing::carriesGameFiles(reopened->files(), player));
    for (const std::string& path : gameFilePaths()) {
        // No copy of the old bytes anywhere in the file: the code never held them.
        const auto old = editor->files().read(path);
        // A result of end() means not found. An empty old file would match at the very beginning
        // and fail here, so each file needs some bytes.
        EXPECT_EQ(std::search(made.begin(), made.end(), old->begin(), old->end()), made.end()) << path;
    }

    // Windows' own readers see a valid file with the new description.
    const auto image = peImage::parse(made);
    ASSERT_TRUE(image.ok());
    // The swap changes bytes that the checksum covers, so the copy has to store a newly computed
    // one.
    EXPECT_EQ(storedChecksum(made, image->checksumOffset()), peChecksum(made, image->checksumOffset()));
    // The version functions of Windows take a path and not bytes, so the copy has to be written to
    // disk first.
    const testing::scratchFolder folder;
    folder.write("made.exe", made);
    EXPECT_EQ(descriptionOf(folder.at("made.exe")), "Panzer General Save Editor");
}

// The small editors the portable tests make are read by Windows as they are
// by the reader: the same description, before and after the swap.
TEST(editorExe, windowsReadsTheSmallEditorsOfTheTests) {
    const auto built = testing::buildEditor(testing::smallDataArea(), standInDescription);
    const testing::scratchFolder folder;
    folder.write("small.exe", built.bytes);
    EXPECT_EQ(descriptionOf(folder.at("small.exe")), standInDescription);
    const auto editor = editorExe::open(built.bytes);
    ASSERT_TRUE(editor.ok()) << editor.err().text();
    folder.write("made.exe", editor->withDataArea(testing::smallDataArea(4096, 2)));
    EXPECT_EQ(descriptionOf(folder.at("made.exe")), gameFilesDescription);
}

// The file version as Windows reads it from the fixed version information;
// nullopt without one.
std::optional<std::uint64_t> windowsFileVersion(const std::string& path) {
    const std::wstring wide = toUtf16<wchar_t>(path);
    std::vector<char> info(GetFileVersionInfoSizeW(wide.c_str(), nullptr));
    void* value = nullptr;
    UINT length = 0;
    // The order matters: the buffer is filled only if it has a size, and queried only if it was
    // filled. The path of a single backslash asks for the fixed part, and the length is checked
    // before the pointer is read as that structure.
    if (info.empty() || !GetFileVersionInfoW(wide.c_str(), 0, static_cast<DWORD>(info.size()), info.data()) ||
        !VerQueryValueW(info.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
        return std::nullopt;
    }
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    return std::uint64_t{fixed->dwFileVersionMS} << 32 | fixed->dwFileVersionLS;
}

// The release an editor says it is, which the first run compares, is the one
// Windows reads: of this build, of a small editor, of a copy made from it; a
// damaged fixed part gives none.
TEST(editorExe, fileVersionIsTheOneWindowsReads) {
    const testing::scratchFolder folder;
    const auto small = testing::buildEditor(testing::smallDataArea(), standInDescription, 0x0001000200030004);
    const auto smallEditor = editorExe::open(small.bytes);
    ASSERT_TRUE(smallEditor.ok()) << smallEditor.err().text();
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files{
        {"built.exe", builtEditor()},
        {"small.exe", small.bytes},
        {"made.exe", smallEditor->withDataArea(testing::smallDataArea(4096, 2))},
    };
    for (const auto& [name, bytes] : files) {
        folder.write(name, bytes);
        const auto editor = editorExe::open(bytes);
        ASSERT_TRUE(editor.ok()) << name << ": " << editor.err().text();
        ASSERT_TRUE(editor->fileVersion().has_value()) << name;
        EXPECT_EQ(editor->fileVersion(), windowsFileVersion(folder.at(name))) << name;
    }
    // Compares with the number given to buildEditor, so the check does not rest on two readers
    // agreeing with each other.
    EXPECT_EQ(smallEditor->fileVersion(), 0x0001000200030004u);

    std::vector<std::uint8_t> damaged = small.bytes;
    // The signature 0xFEEF04BD that starts the fixed version information, lowest byte first as it
    // lies in the file.
    const std::uint8_t signature[] = {0xBD, 0x04, 0xEF, 0xFE};
    const auto at = std::search(damaged.begin(), damaged.end(), std::begin(signature), std::end(signature));
    ASSERT_NE(at, damaged.end());
    *at ^= 0xFF;
    const auto editor = editorExe::open(damaged);
    // Damage to the fixed part costs the version but not the editor: it still opens, so callers
    // must expect fileVersion() to be empty.
    ASSERT_TRUE(editor.ok()) << editor.err().text();
    EXPECT_EQ(editor->fileVersion(), std::nullopt);
}

TEST(editorExe, checksumIsTheOneTheLinkerWrote) {
    const auto file = builtEditor();
    const auto image = peImage::parse(file);
    ASSERT_TRUE(image.ok()) << image.err().text();
    // A linker may leave this field 0, and then there would be no value to compare with, so that
    // is ruled out first.
    ASSERT_NE(storedChecksum(file, image->checksumOffset()), 0u);
    EXPECT_EQ(peChecksum(file, image->checksumOffset()), storedChecksum(file, image->checksumOffset()));
}

TEST(editorExe, refusesWhatIsNoEditorOrCarriesDamagedData) {
    const auto editor = builtEditor();
    // Type 10 is RT_RCDATA, the resource type for raw data.
    const auto area = peImage::parse(editor)->findResource(10, dataAreaResourceId);
    ASSERT_TRUE(area.ok() && area->has_value());
    // An offset within the file, so the cases below can use it to index their copies directly.
    const std::size_t areaStart = (*area)->offset;

    struct badFile {
        const char* name;
        std::function<std::vector<std::uint8_t>()> make;
        const char* error;
    };
    // The cases go from the outside in: the program headers, the version information that names
    // the editor, then the data area. Each one passes the checks before its own, and the expected
    // text shows which check refused it. The other program is this test itself, which carries the
    // same data area as the editor, so it is the version information that turns it away. Its file
    // name is written out and must follow a renamed test.
    const badFile cases[] = {
        {"a text file",
         [] {
             return std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'};
         },
         "not a Windows program: no MZ header"},
        {"cut in the middle",
         [&] {
             return std::vector<std::uint8_t>(editor.begin(),
                                              editor.begin() + static_cast<std::ptrdiff_t>(editor.size() / 2));
         },
         "not a Windows program: a section lies beyond the end of the file"},
        {"cut in its section table", [&] { return std::vector<std::uint8_t>(editor.begin(), editor.begin() + 400); },
         "not a Windows program: the section table is cut short"},
        {"cut inside the PE header", [&] { return std::vector<std::uint8_t>(editor.begin(), editor.begin() + 130); },
         "not a Windows program: no PE header"},
        {"another program", [] { return testing::readWholeFile(besideThisTest("editor_exe_test.exe")); },
         "not the Vorlitane editor: its version information does not name it"},
        {"a damaged data area",
         [&] {
             // Works on a copy because editor is captured by reference and the remaining cases
             // need it unchanged.
             auto copy = editor;
             copy[areaStart + 20] = 200;  // the file count
             return copy;
         },
         "game data area is damaged: its file count 200 is out of range"},
        {"a data area with changed equipment bytes",
         [&] {
             auto copy = editor;
             // The offset is 64 + 39 * 48 + 100 = 2036 bytes into the area. It has to fall within
             // the contents of PANZEQUP.EQP for the expected digest error, so a change to the
             // layout of the area means working it out again.
             copy[areaStart + 64 + std::size_t{39} * 48 + 100] ^= 0xFF;
             return copy;
         },
         "game data area is damaged: the digest of PANZEQUP.EQP does not match the file"},
    };
    for (const badFile& entry : cases) {
        const auto file = entry.make();
        const auto opened = editorExe::open(file);
        ASSERT_FALSE(opened.ok()) << entry.name;
        EXPECT_EQ(opened.err().text(), entry.error) << entry.name;
    }
}

}  // namespace
}  // namespace vorlitane
