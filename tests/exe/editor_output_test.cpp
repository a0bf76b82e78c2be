// make-editor's checks before it writes: where an editor may be written, and
// whether the bytes about to be written are a working editor that carries
// exactly the files packed.
#include "exe/editor_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "exe/editor_exe.h"
#include "savegame/data_area.h"
#include "support/fake_file_system.h"
#include "support/pe_builder.h"
#include "support/scratch_folder.h"

namespace vorlitane {
namespace {

namespace fs = std::filesystem;

std::string outcome(const result<void>& checked) { return checked ? "ok" : checked.err().text(); }

std::vector<std::uint8_t> editorBytes(std::uint8_t seed = 1) {
    return testing::buildEditor(testing::smallDataArea(4096, seed), standInDescription).bytes;
}

class editorOutputTest : public ::testing::Test {
protected:
    editorOutputTest() {
        folder_.write("vorlitane-stand-in-data.exe", editorBytes(1));
        folder_.write("made.exe", editorBytes(2));
        folder_.write("GAME.SV1", std::vector<std::uint8_t>(24202, 7));
        folder_.write("PANZEQUP.EQP", std::vector<std::uint8_t>(21252, 3));
        fs::create_directory(testing::nativePath(folder_.at("DAT")));
    }

    std::string check(const std::string& output) {
        const auto templateInfo = systemFileSystem().readInfo(folder_.at("vorlitane-stand-in-data.exe"));
        EXPECT_TRUE(templateInfo.ok());
        return outcome(checkEditorOutput(systemFileSystem(), output, *templateInfo));
    }

    testing::scratchFolder folder_{"make editor"};
};

// The one table of make-editor's output guards: a new name or an editor of
// ours is taken; the template under any spelling, link or second name, and
// anything that is no writable editor of ours, are refused with the reason.
TEST_F(editorOutputTest, takesANewNameOrAWritableEditorOfOursAndRefusesTheRest) {
    const std::string name = "vorlitane-stand-in-data.exe";
    std::error_code failed;
    fs::create_hard_link(testing::nativePath(folder_.at(name)), testing::nativePath(folder_.at("hard.exe")), failed);
    ASSERT_FALSE(failed) << "hard links are needed here: " << failed.message();
    folder_.write("readonly.exe", editorBytes(3));
    fs::permissions(testing::nativePath(folder_.at("readonly.exe")), fs::perms::owner_write, fs::perm_options::remove);
    const auto editor = editorBytes();
    folder_.write("truncated.exe", std::vector<std::uint8_t>(editor.begin(), editor.begin() + 300));

    const std::string isTemplate = "is the editor it would be made from; name another file";
    const std::string notOurs = "is not a Vorlitane editor, so it is not replaced; name a new file or an editor";
    struct outputCase {
        std::string output;
        std::string outcome;
    };
    std::vector<outputCase> cases = {
        {folder_.at("new.exe"), "ok"},
        {folder_.at("made.exe"), "ok"},
        // A name in a missing folder is new too: writing it fails later, and says so.
        {folder_.at("no/such/folder/new.exe"), "ok"},
        {folder_.at(name), isTemplate},
        {folder_.path() + "/./" + name, isTemplate},
        {folder_.at("DAT/../" + name), isTemplate},
        {folder_.at("hard.exe"), isTemplate},
        {"", "no file named to write the editor to"},
        {folder_.at("DAT"), "is a folder; name the editor file to write"},
        {folder_.at("readonly.exe"), "is read-only; it stays as it is"},
        {folder_.at("GAME.SV1"), notOurs},
        {folder_.at("PANZEQUP.EQP"), notOurs},
        {folder_.at("truncated.exe"), notOurs},
    };
#ifndef _WIN32
    // Wine makes no symbolic links: the link is tested here, natively.
    fs::create_symlink(testing::nativePath(folder_.at(name)), testing::nativePath(folder_.at("link.exe")), failed);
    ASSERT_FALSE(failed) << failed.message();
    cases.push_back({folder_.at("link.exe"), isTemplate});
    ASSERT_EQ(::mkfifo(folder_.at("pipe").c_str(), 0644), 0);
    const std::string notAFile = "is not a file but a pipe, a device or the like; name the editor file to write";
    cases.push_back({folder_.at("pipe"), notAFile});
    cases.push_back({"/dev/null", notAFile});  // only looked at: nothing is written here
    // The running program, as pgsave would be when named as the output.
    cases.push_back({fs::read_symlink("/proc/self/exe").string(), notOurs});
#endif
    for (const outputCase& entry : cases) {
        EXPECT_EQ(check(entry.output), entry.outcome) << entry.output;
    }
}

// A debug build of the editor is 6 to 7 MiB, above the bound for saves.
TEST(editorOutput, readsALargeEditorAsAnEditor) {
    auto large = testing::buildEditor(testing::smallDataArea(7 << 20), standInDescription).bytes;
    testing::fakeFileSystem files;
    files.putFile("/games/template.exe", editorBytes());
    files.putFile("/games/debug.exe", large);
    const auto templateInfo = files.readInfo("/games/template.exe");
    EXPECT_EQ(outcome(checkEditorOutput(files, "/games/debug.exe", *templateInfo)), "ok");
    const auto asSave = files.readFileAndInfo("/games/debug.exe");
    ASSERT_FALSE(asSave.ok());
    EXPECT_EQ(asSave.err().text(), "read /games/debug.exe: file too large (over 4 MiB)");
}

std::vector<std::uint8_t> playerArea(std::size_t capacity, std::uint8_t seed) {
    auto area = testing::smallDataArea(capacity, seed);
    area[24] = static_cast<std::uint8_t>(dataOrigin::gameFiles);
    return area;
}

TEST(madeEditor, isTakenWhenItOpensAndCarriesExactlyThePackedFiles) {
    const auto template_ = editorBytes();
    const auto editor = editorExe::open(template_);
    ASSERT_TRUE(editor.ok()) << editor.err().text();
    const auto area = playerArea(4096, 5);
    EXPECT_EQ(outcome(checkMadeEditor(editor->withDataArea(area), area)), "ok");

    // Other files, another origin, or the stand-in description are not what was packed.
    const auto other = playerArea(4096, 6);
    EXPECT_EQ(outcome(checkMadeEditor(editor->withDataArea(other), area)),
              "an editor made from it would not carry the game files packed into it: PANZEQUP.EQP differs");
    auto standIn = area;
    standIn[24] = static_cast<std::uint8_t>(dataOrigin::standIn);
    EXPECT_EQ(outcome(checkMadeEditor(editor->withDataArea(area), standIn)),
              "an editor made from it would not carry the game files packed into it");
    EXPECT_EQ(outcome(checkMadeEditor(template_, testing::smallDataArea())),
              "an editor made from it would not say in its version information that it carries the game's files");
}

// A crafted template opens as an editor, but a copy that carries other game
// files loses the part hidden in its data area.
TEST(madeEditor, isRefusedWhenTheTemplateHidesAPartInItsDataArea) {
    const auto built = testing::buildEditor(testing::smallDataArea(), standInDescription);
    const auto area = playerArea(4096, 5);
    struct hiddenCase {
        testing::hiddenPart part;
        std::string error;
    };
    const hiddenCase cases[] = {
        {testing::hiddenPart::versionInformation,
         "an editor made from it would not open: not the Vorlitane editor: its version information does not "
         "name it"},
        {testing::hiddenPart::resourceTree,
         "an editor made from it would not open: not the Vorlitane editor: its version information does not "
         "name it"},
        {testing::hiddenPart::peHeaders, "an editor made from it would not open: not a Windows program: no PE header"},
    };
    for (const hiddenCase& entry : cases) {
        const auto crafted = testing::withPartInArea(built, entry.part);
        const auto editor = editorExe::open(crafted);
        ASSERT_TRUE(editor.ok()) << editor.err().text();
        EXPECT_EQ(outcome(checkMadeEditor(editor->withDataArea(area), area)), entry.error);
    }
}

}  // namespace
}  // namespace vorlitane
