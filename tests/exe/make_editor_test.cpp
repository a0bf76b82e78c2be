// make-editor's core over the fake file system: which input it blames, that
// it writes nothing then, and what it writes when every check passed.
#include "exe/make_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "exe/editor_exe.h"
#include "savegame/game_folder.h"
#include "support/fake_file_system.h"
#include "support/save_builder.h"

#ifdef _WIN32
#include <windows.h>

#include "base/text.h"
#include "support/scratch_folder.h"
#endif

namespace vorlitane {
namespace {

using testing::fakeFileSystem;

// The player's game on its CD: D/DAT/PANZEQUP.EQP, D/DAT/GAME001.SCN, ...
void putGame(fakeFileSystem& files, const memoryFileSet& game) {
    for (const std::string& path : gameFilePaths()) {
        const auto bytes = game.read(path);
        files.putFile("D/DAT/" + path.substr(path.find('/') + 1), {bytes->begin(), bytes->end()});
    }
}

const makeEditorFailure& failureOf(const std::variant<madeEditor, makeEditorFailure>& outcome) {
    static const makeEditorFailure none{makeEditorFault::output, "(no failure)", error("the editor was made")};
    const auto* failed = std::get_if<makeEditorFailure>(&outcome);
    return failed == nullptr ? none : *failed;
}

// Faults found before the template is known to be an editor: these need no
// editor .exe and run on every platform.
TEST(makeEditorFile, blamesTheGameFolderOrTheTemplateAndWritesNothing) {
    struct faultCase {
        const char* name;
        std::string gameFolder;
        std::string templatePath;
        makeEditorFault fault;
        std::string subject;
        std::string text;
    };
    const faultCase cases[] = {
        {"no game folder", "E", "pg/vorlitane.exe", makeEditorFault::gameFolder, "E", "E does not exist"},
        {"a file for a folder", "pg/notes.txt", "pg/vorlitane.exe", makeEditorFault::gameFolder, "pg/notes.txt",
         "pg/notes.txt is not a folder"},
        {"no template", "D", "pg/missing.exe", makeEditorFault::editorTemplate, "pg/missing.exe", ""},
        {"a template that is no program", "D", "pg/notes.txt", makeEditorFault::editorTemplate, "pg/notes.txt",
         "not a Windows program: no MZ header"},
    };
    for (const faultCase& test : cases) {
        fakeFileSystem files;
        putGame(files, testing::makeGameFiles());
        files.putFile("pg/notes.txt", {'h', 'i'});
        const auto before = files.paths();
        const auto outcome = makeEditorFile(test.gameFolder, test.templatePath, "pg/made.exe", files);
        ASSERT_TRUE(std::holds_alternative<makeEditorFailure>(outcome)) << test.name;
        const makeEditorFailure& failed = failureOf(outcome);
        EXPECT_EQ(failed.fault, test.fault) << test.name;
        EXPECT_EQ(failed.subject, test.subject) << test.name;
        if (!test.text.empty()) {
            EXPECT_EQ(failed.cause.text(), test.text) << test.name;
        }
        EXPECT_EQ(files.paths(), before) << test.name;
    }
}

#ifdef _WIN32
std::string besideThisTest(const std::string& relative) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::string path = fromUtf16(std::wstring_view(self));
    path.erase(path.find_last_of("\\/") + 1);
    return path + relative;
}

// The editor of this build as the template, beside an unrelated file.
class makeEditorWithTemplateTest : public ::testing::Test {
protected:
    makeEditorWithTemplateTest() {
        putGame(files_, player_);
        files_.putFile("pg/vorlitane.exe", editor_, 0751);
        files_.putFile("pg/notes.txt", {'h', 'i'});
    }

    std::variant<madeEditor, makeEditorFailure> make(const std::string& output) {
        return makeEditorFile("D", "pg/vorlitane.exe", output, files_);
    }

    const std::vector<std::uint8_t> editor_ = testing::readWholeFile(besideThisTest(VORLITANE_EDITOR_FROM_TEST));
    const memoryFileSet player_ = testing::makeGameFiles({.primarySlots = 33, .secondarySlots = 4, .turnLimit = 17});
    fakeFileSystem files_;
};

TEST_F(makeEditorWithTemplateTest, writesAnEditorWithThePlayersFilesAndTheTemplatesPermissions) {
    const auto outcome = make("out/Panzer General Save Editor.exe");
    ASSERT_TRUE(std::holds_alternative<madeEditor>(outcome)) << failureOf(outcome).cause.text();
    const madeEditor& made = std::get<madeEditor>(outcome);
    EXPECT_EQ(made.dataFolder, "D\\DAT");
    EXPECT_EQ(made.origin, dataOrigin::gameFiles);
    EXPECT_EQ(made.description.rfind("the game's own files (PANZEQUP.EQP SHA-256 ", 0), 0u) << made.description;

    const auto written = files_.contents("out/Panzer General Save Editor.exe");
    ASSERT_TRUE(written.has_value());
    const auto opened = editorExe::open(*written);
    ASSERT_TRUE(opened.ok()) << opened.err().text();
    for (const std::string& path : gameFilePaths()) {
        const auto carried = opened->files().read(path);
        const auto expected = player_.read(path);
        ASSERT_TRUE(carried.ok()) << path;
        EXPECT_TRUE(std::equal(carried->begin(), carried->end(), expected->begin(), expected->end())) << path;
    }
    EXPECT_EQ(files_.modeOf("out/Panzer General Save Editor.exe"), 0751u);
    EXPECT_EQ(files_.contents("pg/vorlitane.exe"), editor_);
    EXPECT_TRUE(files_.temporaryPaths().empty());
}

TEST_F(makeEditorWithTemplateTest, blamesTheOutputAndLeavesEveryFileAsItWas) {
    files_.putFile("out/folder/inside.txt", {'x'});
    files_.putLink("pg/link.exe", "pg/vorlitane.exe");
    struct outputCase {
        const char* name;
        std::string output;
        std::string text;  // its beginning
        bool diskFull;
    };
    const outputCase cases[] = {
        {"a folder", "out/folder", "is a folder; name the editor file to write", false},
        {"the template itself", "pg/vorlitane.exe", "is the editor it would be made from; name another file", false},
        {"a link to the template", "pg/link.exe", "is the editor it would be made from; name another file", false},
        {"a full disk", "out/made.exe", "cannot write the editor: ", true},
    };
    for (const outputCase& test : cases) {
        const auto before = files_.paths();
        std::size_t used = 0;
        for (const std::string& path : before) {
            used += files_.contents(path)->size();
        }
        // Room for half the editor.
        files_.limitCapacity(test.diskFull ? used + editor_.size() / 2 : used + 4 * editor_.size());
        const auto outcome = make(test.output);
        ASSERT_TRUE(std::holds_alternative<makeEditorFailure>(outcome)) << test.name;
        const makeEditorFailure& failed = failureOf(outcome);
        EXPECT_EQ(failed.fault, makeEditorFault::output) << test.name;
        EXPECT_EQ(failed.subject, test.output) << test.name;
        EXPECT_EQ(failed.cause.text().rfind(test.text, 0), 0u) << test.name << ": " << failed.cause.text();
        EXPECT_EQ(files_.paths(), before) << test.name;
        EXPECT_EQ(files_.contents("pg/vorlitane.exe"), editor_) << test.name;
    }
}
#endif

}  // namespace
}  // namespace vorlitane
