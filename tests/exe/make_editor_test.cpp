// make-editor's core over the fake file system: which input it blames, that
// it writes nothing then, and what it writes when every check passed.
#include "exe/make_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "exe/editor_exe.h"
#include "exe/pe_image.h"
#include "savegame/builtin_files.h"
#include "savegame/game_folder.h"
#include "support/fake_file_system.h"
#include "support/game_files.h"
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
    // Only the part after the first slash is kept, so "DAT/PANZEQUP.EQP" becomes
    // "D/DAT/PANZEQUP.EQP"; a path with no slash would be kept whole, since npos + 1 is 0. `game`
    // must hold each listed path, because the result of the read is used directly.
    for (const std::string& path : gameFilePaths()) {
        const auto bytes = game.read(path);
        files.putFile("D/DAT/" + path.substr(path.find('/') + 1), {bytes->begin(), bytes->end()});
    }
}

// Gives the failure inside `outcome`, or a fixed placeholder when the editor was made, so that a
// test can compare or print its fields without another check. The reference points into `outcome`,
// which must outlive it.
const makeEditorFailure& failureOf(const std::variant<madeEditor, makeEditorFailure>& outcome) {
    static const makeEditorFailure none{makeEditorFault::output, "(no failure)", error("the editor was made")};
    const auto* failed = std::get_if<makeEditorFailure>(&outcome);
    return failed == nullptr ? none : *failed;
}

// Faults found before the template is known to be an editor: these need no
// editor .exe and run on every platform.
TEST(makeEditorFile, blamesTheGameFolderOrTheTemplateAndWritesNothing) {
    // One call of makeEditorFile and the failure expected from it. An empty `text` leaves the
    // wording of the cause open; fault and subject are compared in each case.
    struct faultCase {
        const char* name;
        std::string gameFolder;
        std::string templatePath;
        makeEditorFault fault;
        std::string subject;
        std::string text;
    };
    // The first two cases name a template that is not in the file system either, yet expect the
    // game folder to be blamed: this fixes the order in which the inputs are checked. The last two
    // give a good folder, so that the check gets as far as the template.
    const faultCase cases[] = {
        {"no game folder", "E", "pg/vorlitane.exe", makeEditorFault::gameFolder, "E", "E does not exist"},
        {"a file for a folder", "pg/notes.txt", "pg/vorlitane.exe", makeEditorFault::gameFolder, "pg/notes.txt",
         "pg/notes.txt is not a folder"},
        {"no template", "D", "pg/missing.exe", makeEditorFault::editorTemplate, "pg/missing.exe", ""},
        {"a template that is no program", "D", "pg/notes.txt", makeEditorFault::editorTemplate, "pg/notes.txt",
         "not a Windows program: no MZ header"},
    };
    for (const faultCase& test : cases) {
        // Built anew for each case, so that nothing one run writes can reach the next.
        fakeFileSystem files;
        putGame(files, testing::makeGameFiles());
        files.putFile("pg/notes.txt", {'h', 'i'});
        // Taken after the last putFile and before the call, so that any path added by
        // makeEditorFile, pg/made.exe included, shows up in the comparison at the end.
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

// What `pgsave --version` says of each origin, in the player's words.
TEST(describeGameData, namesEachOriginInPlainWords) {
    // The digest expected for the gameFiles case is that of these 15 bytes; change one and the
    // other must follow.
    const std::vector<std::uint8_t> equipment{'e', 'q', 'u', 'i', 'p', 'm', 'e', 'n',
                                              't', ' ', 'b', 'y', 't', 'e', 's'};
    const std::vector<namedFile> files{{"PANZEQUP.EQP", equipment}};
    struct originCase {
        dataOrigin origin;
        std::vector<namedFile> files;
        std::string text;
    };
    // The first two cases pack the same bytes under different origins, so the wording has to
    // follow the recorded origin and not the contents. Only the game's own files are described
    // with a digest.
    const originCase cases[] = {
        {dataOrigin::standIn, files, "the stand-in data set, which cannot edit real saves"},
        {dataOrigin::gameFiles, files,
         "the game's own files (PANZEQUP.EQP SHA-256 "
         "e73aee2832f1d855a3b40bdd46261c8f754f305a557046efed9cb73ea48fd685)"},
        {dataOrigin::noGameData, {}, "none; it reads no save until it is given the game's files"},
    };
    for (const originCase& test : cases) {
        const auto area = packDataArea(test.files, test.origin, 512);
        ASSERT_TRUE(area.ok()) << test.text;
        const auto set = dataAreaFileSet::open(*area);
        ASSERT_TRUE(set.ok()) << test.text;
        EXPECT_EQ(describeGameData(*set), test.text);
    }
}

#ifdef VORLITANE_STAND_IN_FOLDER
// The stand-in set in the source tree, read as a player's folder would be.
TEST(isStandInEquipment, knowsTheStandInSetAndNoOther) {
    const auto standIn = readGameFolder(VORLITANE_STAND_IN_FOLDER, systemFileSystem());
    ASSERT_TRUE(standIn.ok()) << standIn.err().text();
    EXPECT_TRUE(isStandInEquipment(sha256(*standIn->files.read("PANZEQUP.EQP"))));

    const memoryFileSet other = testing::makeGameFiles();
    EXPECT_FALSE(isStandInEquipment(sha256(*other.read("PANZEQUP.EQP"))));
    EXPECT_FALSE(isStandInEquipment(sha256Digest{}));
}
#endif

#ifdef _WIN32
// Resolves a path against the folder of the running test program, so the result does not depend on
// the working directory. For "C:\t\a.exe" the last separator is at index 4, and erasing from index
// 5 leaves "C:\t\" to put `relative` after.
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
    // The members are declared below but are all initialized before this body runs, so the editor
    // and the player's files are ready to be copied into files_. The mode 0751 is what the first
    // test looks for on the editor made.
    makeEditorWithTemplateTest() {
        putGame(files_, player_);
        files_.putFile("pg/vorlitane.exe", editor_, 0751);
        files_.putFile("pg/notes.txt", {'h', 'i'});
    }

    // Only the output varies between calls. They all work on files_, so what one call writes is
    // still there for the next in the same test.
    std::variant<madeEditor, makeEditorFailure> make(const std::string& output) {
        return makeEditorFile("D", "pg/vorlitane.exe", output, files_);
    }

    // Read from disk for each test, so the editor program must have been built first. It stays
    // const because tests compare it with the template afterwards to show that the template was
    // not changed.
    const std::vector<std::uint8_t> editor_ = testing::readWholeFile(besideThisTest(VORLITANE_EDITOR_FROM_TEST));
    const memoryFileSet player_ = testing::makeGameFiles({.primarySlots = 33, .secondarySlots = 4, .turnLimit = 17});
    fakeFileSystem files_;
};

TEST_F(makeEditorWithTemplateTest, writesAnEditorWithThePlayersFilesAndTheTemplatesPermissions) {
    const auto outcome = make("out/Panzer General Save Editor.exe");
    ASSERT_TRUE(std::holds_alternative<madeEditor>(outcome)) << failureOf(outcome).cause.text();
    const madeEditor& made = std::get<madeEditor>(outcome);
    // putGame wrote with forward slashes; the folder is reported with the Windows separator.
    EXPECT_EQ(made.dataFolder, "D\\DAT");
    EXPECT_EQ(made.origin, dataOrigin::gameFiles);
    // rfind with position 0 can match only at the start, so this is a test for a prefix. The
    // digest after it depends on the generated files and is left open.
    EXPECT_EQ(made.description.rfind("the game's own files (PANZEQUP.EQP SHA-256 ", 0), 0u) << made.description;

    // Kept in a variable because `opened` views these bytes and must not outlive them.
    const auto written = files_.contents("out/Panzer General Save Editor.exe");
    ASSERT_TRUE(written.has_value());
    const auto opened = editorExe::open(*written);
    ASSERT_TRUE(opened.ok()) << opened.err().text();
    EXPECT_TRUE(testing::carriesGameFiles(opened->files(), player_));
    EXPECT_EQ(files_.modeOf("out/Panzer General Save Editor.exe"), 0751u);
    EXPECT_EQ(files_.contents("pg/vorlitane.exe"), editor_);
    EXPECT_TRUE(files_.temporaryPaths().empty());
}

// Every guard of the output has its case in editor_output_test; here, that a
// refusal and a failed write are blamed on the output (the first run asks for
// another file then) and leave every file as it was.
TEST_F(makeEditorWithTemplateTest, blamesTheOutputAndLeavesEveryFileAsItWas) {
    // Putting a file below it is what makes out/folder exist as a folder.
    files_.putFile("out/folder/inside.txt", {'x'});
    struct outputCase {
        const char* name;
        std::string output;
        std::string text;  // its beginning
        bool diskFull;
    };
    const outputCase cases[] = {
        {"a folder", "out/folder", "is a folder; name the editor file to write", false},
        {"a full disk", "out/made.exe", "cannot write the editor: ", true},
    };
    for (const outputCase& test : cases) {
        const auto before = files_.paths();
        // The capacity limit counts what is already stored, so the bytes in use are added up anew
        // for each case.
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
        // Only the beginning is compared, as the struct says; for the full disk the rest gives the
        // reason of the failed write.
        EXPECT_EQ(failed.cause.text().rfind(test.text, 0), 0u) << test.name << ": " << failed.cause.text();
        // After the full disk this also shows that no half-written out/made.exe is left.
        EXPECT_EQ(files_.paths(), before) << test.name;
        EXPECT_EQ(files_.contents("pg/vorlitane.exe"), editor_) << test.name;
    }
}

// Whether `file` holds `text` as version information does: UTF-16 up to a NUL.
bool holdsVersionText(const std::vector<std::uint8_t>& file, std::string_view text) {
    // "Hi" becomes 48 00 69 00 00 00. The closing zeros keep a text from matching where it is only
    // the beginning of a longer one; the start is not anchored, so the end of a longer text does
    // match. Widening with a zero byte is right for ASCII only.
    std::vector<std::uint8_t> wide;
    for (const char c : text) {
        wide.push_back(static_cast<std::uint8_t>(c));
        wide.push_back(0);
    }
    wide.insert(wide.end(), {0, 0});
    return std::search(file.begin(), file.end(), wide.begin(), wide.end()) != file.end();
}

// The editor of this build as the release builds it: no game data, and a
// description that says so.
std::vector<std::uint8_t> withoutGameData(std::vector<std::uint8_t> editor) {
    // The outer dereference opens the result, the arrow the optional inside it. `editor` is a copy
    // taken by value, so the caller's bytes stay as they are.
    const auto area = peImage::parse(editor)->findResource(10, dataAreaResourceId);
    // Packed to the exact size of the area it replaces, so the copy below covers all the old data
    // and no offset in the file moves.
    const auto empty = packDataArea({}, dataOrigin::noGameData, (*area)->size);
    std::copy(empty->begin(), empty->end(), editor.begin() + static_cast<std::ptrdiff_t>((*area)->offset));
    // Both descriptions are spelled out as UTF-16 bytes, without an end mark, to be replaced in
    // place.
    std::vector<std::uint8_t> from;
    std::vector<std::uint8_t> to;
    for (const char c : standInDescription) {
        from.insert(from.end(), {static_cast<std::uint8_t>(c), 0});
    }
    for (const char c : noGameDataDescription) {
        to.insert(to.end(), {static_cast<std::uint8_t>(c), 0});
    }
    // Makes both equally long, so nothing after the description moves. If the old text took 20
    // bytes and the new one 14, six zeros follow, which end the new text and wipe the rest of the
    // old. The new description must not be the longer one, or it would be cut.
    to.resize(from.size(), 0);
    const auto at = std::search(editor.begin(), editor.end(), from.begin(), from.end());
    std::copy(to.begin(), to.end(), at);
    return editor;
}

// The downloaded editor, the development one and a made one all serve as the
// template; each editor made says it is the editor and carries only the new
// files.
TEST_F(makeEditorWithTemplateTest, makesTheEditorFromEveryKindOfEditor) {
    // A turn limit of 44 against the 17 of player_ makes the two sets differ, so files left over
    // from this earlier editor would be noticed when it serves as the template.
    const memoryFileSet first = testing::makeGameFiles({.turnLimit = 44});
    fakeFileSystem madeOnce;
    putGame(madeOnce, first);
    madeOnce.putFile("vorlitane.exe", editor_);
    ASSERT_TRUE(std::holds_alternative<madeEditor>(makeEditorFile("D", "vorlitane.exe", "made.exe", madeOnce)));

    struct templateCase {
        const char* name;
        std::vector<std::uint8_t> bytes;
        dataOrigin origin;
        std::string_view description;
    };
    // What the development build carries depends on how it was configured, so its expected origin
    // and description are taken from the data built into this test program, which has to match the
    // editor's.
    const templateCase cases[] = {
        {"without game data", withoutGameData(editor_), dataOrigin::noGameData, noGameDataDescription},
        {"of the development build", editor_, builtinDataArea()->origin(),
         builtinDataArea()->origin() == dataOrigin::standIn ? standInDescription : gameFilesDescription},
        {"made before", *madeOnce.contents("made.exe"), dataOrigin::gameFiles, gameFilesDescription},
    };
    for (const templateCase& test : cases) {
        // Checks the template itself first, so that a badly prepared one is not mistaken for a
        // fault of makeEditorFile.
        const auto before = editorExe::open(test.bytes);
        ASSERT_TRUE(before.ok()) << test.name << ": " << before.err().text();
        EXPECT_EQ(before->files().origin(), test.origin) << test.name;
        EXPECT_TRUE(holdsVersionText(test.bytes, test.description)) << test.name;

        // Replaces the template of the round before. pg/made.exe also stays, so from the second
        // round on the output is an existing editor that gets replaced.
        files_.putFile("pg/template.exe", test.bytes);
        const auto outcome = makeEditorFile("D", "pg/template.exe", "pg/made.exe", files_);
        ASSERT_TRUE(std::holds_alternative<madeEditor>(outcome))
            << test.name << ": " << failureOf(outcome).cause.text();
        EXPECT_EQ(std::get<madeEditor>(outcome).origin, dataOrigin::gameFiles) << test.name;
        const auto made = *files_.contents("pg/made.exe");
        const auto opened = editorExe::open(made);
        ASSERT_TRUE(opened.ok()) << test.name << ": " << opened.err().text();
        EXPECT_TRUE(testing::carriesGameFiles(opened->files(), player_)) << test.name;
        EXPECT_TRUE(holdsVersionText(made, gameFilesDescription)) << test.name;
        // The search covers the whole file, so a complete UTF-16 copy of another description
        // anywhere in it fails the test.
        EXPECT_FALSE(holdsVersionText(made, standInDescription)) << test.name;
        EXPECT_FALSE(holdsVersionText(made, noGameDataDescription)) << test.name;
        // The data and the description are replaced in place, so the file neither grows nor
        // shrinks.
        EXPECT_EQ(made.size(), test.bytes.size()) << test.name;
    }
}

#ifdef VORLITANE_STANDIN_DATA
// A folder that holds the stand-in set makes an editor that says so.
TEST_F(makeEditorWithTemplateTest, labelsAFolderOfTheStandInSetAsStandIn) {
    // A file system of its own, since files_ already holds the player's game.
    fakeFileSystem files;
    for (const std::string& path : gameFilePaths()) {
        const auto bytes = builtinFiles().read(path);
        ASSERT_TRUE(bytes.ok()) << path;
        files.putFile("C/PANZER/DAT/" + path.substr(path.find('/') + 1), {bytes->begin(), bytes->end()});
    }
    files.putFile("vorlitane.exe", editor_);
    const auto outcome = makeEditorFile("C/PANZER", "vorlitane.exe", "made.exe", files);
    ASSERT_TRUE(std::holds_alternative<madeEditor>(outcome)) << failureOf(outcome).cause.text();
    // Neither the folder's name nor its layout tells the sets apart; the label has to come from
    // the files' contents.
    EXPECT_EQ(std::get<madeEditor>(outcome).origin, dataOrigin::standIn);
    EXPECT_EQ(std::get<madeEditor>(outcome).description, "the stand-in data set, which cannot edit real saves");
    const auto made = files.contents("made.exe");  // the reader keeps a view of its bytes
    ASSERT_TRUE(made.has_value());
    const auto opened = editorExe::open(*made);
    ASSERT_TRUE(opened.ok()) << opened.err().text();
    EXPECT_EQ(opened->files().origin(), dataOrigin::standIn);
}
#endif
#endif

}  // namespace
}  // namespace vorlitane
