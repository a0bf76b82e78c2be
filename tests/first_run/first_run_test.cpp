#include "first_run/first_run.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "edit/save_replacement.h"
#include "exe/editor_exe.h"
#include "first_run_support.h"
#include "savegame/game_folder.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"

#ifdef _WIN32
#include <windows.h>

#include "base/text.h"
#endif

namespace vorlitane {
namespace {

using testing::fakeFileSystem;
using testing::forwardSlashes;
using testing::putGame;
using testing::watchedFileSystem;

const std::vector<drive> drives{{"C:/", driveKind::fixed}, {"D:/", driveKind::optical}};
const std::string editorPath = "C:/Users/Player/Downloads/vorlitane.exe";
const std::string besideEditor = "C:/Users/Player/Downloads/Panzer General Save Editor.exe";
const std::vector<std::uint8_t> downloadedBytes{'M', 'Z', 0};

// Records what the first run shows and does, in order, and answers from
// queues; an unexpected question fails the test.
class fakeScreen final : public firstRunScreen {
public:
    std::vector<std::string> events;
    std::deque<bool> answers;
    std::deque<fileChoice> folders;
    std::deque<fileChoice> editorFiles;
    bool startFails = false;

    bool askYesNo(const std::string& text) override {
        events.push_back("ask: " + text);
        return take(answers, false, "Yes/No box");
    }
    void infoBox(const std::string& text) override { events.push_back("info: " + text); }
    void errorBox(const std::string& text) override { events.push_back("error: " + text); }
    fileChoice chooseFolder(const std::string& prompt) override {
        events.push_back("folder picker: " + prompt);
        return take(folders, fileChoice::cancelled(), "folder picker");
    }
    fileChoice chooseEditorFile(const std::string& suggestedName) override {
        events.push_back("save dialog: " + suggestedName);
        return take(editorFiles, fileChoice::cancelled(), "Save dialog");
    }
    result<void> startProgram(const std::string& path) override {
        events.push_back("start: " + path);
        if (startFails) {
            return error("start " + path + ": Windows error 193");
        }
        return success();
    }

private:
    template <class answer>
    static answer take(std::deque<answer>& queue, answer otherwise, const char* what) {
        if (queue.empty()) {
            ADD_FAILURE() << what << " shown without a prepared answer";
            return otherwise;
        }
        answer next = queue.front();
        queue.pop_front();
        return next;
    }
};

// Stands in for makeEditorFile, which needs a real editor .exe: checks the
// game folder with the same reader, writes a small file through the same
// safe write, or fails as told.
class fakeMaker {
public:
    std::vector<std::string> calls;
    std::deque<makeEditorFault> failures;

    editorMaker maker() {
        return [this](const std::string& game, const std::string& templatePath, const std::string& output,
                      fileSystem& files) -> std::variant<madeEditor, makeEditorFailure> {
            calls.push_back(game + " | " + templatePath + " -> " + output);
            if (!failures.empty()) {
                const makeEditorFault fault = failures.front();
                failures.pop_front();
                return makeEditorFailure{fault, output, error("refused by the test")};
            }
            const auto game_ = readGameFolder(game, files);
            if (!game_) {
                return makeEditorFailure{makeEditorFault::gameFolder, game, game_.err()};
            }
            const std::vector<std::uint8_t> bytes{'m', 'a', 'd', 'e'};
            if (!replaceFile(files, output, bytes, 0755)) {
                return makeEditorFailure{makeEditorFault::output, output, error("cannot write")};
            }
            return madeEditor{game_->dataFolder, dataOrigin::gameFiles, "the game's own files"};
        };
    }
};

class firstRunTest : public ::testing::Test {
protected:
    firstRunTest() { fake_.putFile(editorPath, downloadedBytes); }

    firstRunEnd run() { return runFirstRun(screen_, editorPath, drives, files_, maker_.maker()); }
    // Only the downloaded editor and the game, as before the run.
    void expectNothingWritten() {
        EXPECT_FALSE(fake_.exists(besideEditor));
        EXPECT_TRUE(fake_.temporaryPaths().empty());
        EXPECT_EQ(fake_.contents(editorPath), downloadedBytes);
    }

    fakeFileSystem fake_;
    watchedFileSystem files_{fake_};
    fakeScreen screen_;
    fakeMaker maker_;
};

TEST_F(firstRunTest, makesTheEditorFromTheCopyThePlayerTakes) {
    putGame(fake_, "D:/DAT");
    putGame(fake_, "C:/PANZER/DAT");
    screen_.answers = {false, true};
    EXPECT_EQ(run(), firstRunEnd::madeAndStarted);
    EXPECT_EQ(forwardSlashes(screen_.events),
              forwardSlashes({
                  "ask: Found the game's files in D:/DAT. Make your editor from them?",
                  "ask: Found the game's files in C:/PANZER/DAT. Make your editor from them?",
                  "info: " + madeEditorText(besideEditor),
                  "start: " + besideEditor,
              }));
    EXPECT_EQ(forwardSlashes(maker_.calls), forwardSlashes({"C:/PANZER/DAT | " + editorPath + " -> " + besideEditor}));
    EXPECT_EQ(fake_.contents(editorPath), downloadedBytes);
}

// Nothing found, or every offer declined: the picker, until a folder with
// the game's files is chosen; a bad one shows its exact fault first.
TEST_F(firstRunTest, asksForTheFolderUntilItHoldsTheGame) {
    putGame(fake_, "E:/Backup/old/DAT");
    fake_.putFile("E:/Notes/readme.txt", {'x'});
    putGame(fake_, "D:/DAT");
    screen_.answers = {false};
    screen_.folders = {fileChoice::chosen("E:/Notes"), fileChoice::chosen("E:/Backup/old")};
    EXPECT_EQ(run(), firstRunEnd::madeAndStarted);
    EXPECT_EQ(
        forwardSlashes(screen_.events),
        forwardSlashes({
            "ask: Found the game's files in D:/DAT. Make your editor from them?",
            "folder picker: " + std::string(chooseFolderPrompt),
            "error: These are not the game's files:\nno PANZEQUP.EQP and no DAT folder in E:/Notes (any letter case)",
            "folder picker: " + std::string(chooseFolderPrompt),
            "info: " + madeEditorText(besideEditor),
            "start: " + besideEditor,
        }));
    EXPECT_EQ(forwardSlashes(maker_.calls), forwardSlashes({"E:/Backup/old | " + editorPath + " -> " + besideEditor}));
}

// Where the editor's folder takes no new file (a zip opened in Explorer, a
// read-only share, Program Files), the Save dialog asks where; a place that
// fails to take the editor shows why and asks again.
TEST_F(firstRunTest, asksWhereToSaveWhenTheFolderTakesNoFile) {
    putGame(fake_, "D:/DAT");
    files_.refuseNewFiles("C:/Users/Player/Downloads", error("cannot create: Access is denied"));
    screen_.answers = {true};
    screen_.editorFiles = {fileChoice::chosen("C:/Users/Player/Documents/PG.exe"),
                           fileChoice::chosen("C:/Users/Player/Desktop/PG.exe")};
    maker_.failures = {makeEditorFault::output};
    EXPECT_EQ(run(), firstRunEnd::madeAndStarted);
    EXPECT_EQ(forwardSlashes(screen_.events), forwardSlashes({
                                                  "ask: Found the game's files in D:/DAT. Make your editor from them?",
                                                  "save dialog: Panzer General Save Editor.exe",
                                                  "error: Your editor could not be written there:\n"
                                                  "C:/Users/Player/Documents/PG.exe: refused by the test",
                                                  "save dialog: Panzer General Save Editor.exe",
                                                  "info: " + madeEditorText("C:/Users/Player/Desktop/PG.exe"),
                                                  "start: C:/Users/Player/Desktop/PG.exe",
                                              }));
    EXPECT_FALSE(fake_.exists(besideEditor));
    EXPECT_TRUE(fake_.exists("C:/Users/Player/Desktop/PG.exe"));
}

// Cancel in the picker, with nothing found or after No, and in the Save
// dialog: one box says what is missing and the command that makes the editor
// instead; nothing is written.
TEST_F(firstRunTest, cancelAtAnyStepWritesNothing) {
    struct step {
        const char* what;
        bool gameOnCd;
        bool folderWritable;
        std::deque<bool> answers;
        std::deque<fileChoice> folders;
        std::deque<fileChoice> editorFiles;
        std::vector<std::string> shown;  // before the cancel box
    };
    const std::string found = "ask: Found the game's files in D:/DAT. Make your editor from them?";
    const std::string picker = "folder picker: " + std::string(chooseFolderPrompt);
    const std::string save = "save dialog: Panzer General Save Editor.exe";
    // The box as the player reads it: what is missing, and the command that
    // makes the editor all the same.
    const std::string cancelBox =
        "info: Your editor was not made: it needs the game's files, from the game's folder, its CD or its DAT "
        "folder. Nothing was written.\n\nA command prompt in this folder makes it too:\npgsave make-editor D:\\ "
        "\"Panzer General Save Editor.exe\"";
    const std::vector<step> steps{
        {"picker, nothing found", false, true, {}, {fileChoice::cancelled()}, {}, {picker}},
        {"picker after No", true, true, {false}, {fileChoice::cancelled()}, {}, {found, picker}},
        {"Save dialog", true, false, {true}, {}, {fileChoice::cancelled()}, {found, save}},
        {"Save dialog after a picked folder",
         false,
         false,
         {},
         {fileChoice::chosen("E:/PANZER")},
         {fileChoice::cancelled()},
         {picker, save}},
    };
    for (const step& cancelled : steps) {
        fakeFileSystem fake;
        fake.putFile(editorPath, downloadedBytes);
        putGame(fake, "E:/PANZER/DAT");
        if (cancelled.gameOnCd) {
            putGame(fake, "D:/DAT");
        }
        watchedFileSystem files(fake);
        if (!cancelled.folderWritable) {
            files.refuseNewFiles("C:/Users/Player/Downloads", error("cannot create: Access is denied"));
        }
        const auto before = fake.paths();
        fakeScreen screen;
        screen.answers = cancelled.answers;
        screen.folders = cancelled.folders;
        screen.editorFiles = cancelled.editorFiles;
        fakeMaker maker;
        EXPECT_EQ(runFirstRun(screen, editorPath, drives, files, maker.maker()), firstRunEnd::cancelled)
            << cancelled.what;
        auto expected = cancelled.shown;
        expected.push_back(cancelBox);
        EXPECT_EQ(forwardSlashes(screen.events), forwardSlashes(expected)) << cancelled.what;
        EXPECT_TRUE(maker.calls.empty()) << cancelled.what;
        EXPECT_EQ(fake.paths(), before) << cancelled.what;
    }
}

// The downloaded editor is never written over: renamed to the made editor's
// name, it is neither started as one nor the place to write.
TEST_F(firstRunTest, neverWritesOverTheDownloadedEditor) {
    fakeFileSystem fake;
    fake.putFile(besideEditor, downloadedBytes);
    putGame(fake, "D:/DAT");
    fakeScreen screen;
    screen.answers = {true};
    screen.editorFiles = {fileChoice::chosen("C:/Users/Player/Desktop/PG.exe")};
    fakeMaker maker;
    EXPECT_EQ(runFirstRun(screen, besideEditor, drives, fake, maker.maker()), firstRunEnd::madeAndStarted);
    EXPECT_EQ(screen.events.at(1), "save dialog: Panzer General Save Editor.exe");
    EXPECT_EQ(fake.contents(besideEditor), downloadedBytes);
}

// A file of the made editor's name that is no editor (the player's own, a
// damaged download) is neither started nor written over.
TEST_F(firstRunTest, aFileOfTheMadeEditorsNameThatIsNoEditorIsLeftAlone) {
    const std::vector<std::uint8_t> foreign{'M', 'Z', 'n', 'o', 't'};
    fake_.putFile(besideEditor, foreign);
    putGame(fake_, "D:/DAT");
    EXPECT_EQ(madeEditorBeside(editorPath, files_), std::nullopt);
    EXPECT_EQ(editorDestination(editorPath, files_), std::nullopt);
    screen_.answers = {true};
    screen_.editorFiles = {fileChoice::cancelled()};
    EXPECT_EQ(run(), firstRunEnd::cancelled);
    EXPECT_EQ(fake_.contents(besideEditor), foreign);
}

TEST_F(firstRunTest, aProgramThatDoesNotStartIsShown) {
    putGame(fake_, "D:/DAT");
    screen_.answers = {true};
    screen_.startFails = true;
    EXPECT_EQ(run(), firstRunEnd::failed);
    EXPECT_EQ(forwardSlashes(screen_.events).back(),
              "error: Your editor was made but could not be started:\nstart " + besideEditor + ": Windows error 193");
}

TEST_F(firstRunTest, aFolderPickerThatFailsIsShownAndEndsTheRun) {
    screen_.folders = {fileChoice::failed(0x80004005u)};
    EXPECT_EQ(run(), firstRunEnd::failed);
    EXPECT_EQ(screen_.events.back(), "error: " + fileSelectionFailedText(0x80004005u));
    expectNothingWritten();
}

TEST_F(firstRunTest, theEditorGoesBesideTheDownloadedOne) {
    EXPECT_EQ(forwardSlashes({madeEditorPathBeside(editorPath)}).front(), besideEditor);
    EXPECT_EQ(forwardSlashes({editorDestination(editorPath, files_).value_or("")}).front(), besideEditor);
    EXPECT_TRUE(fake_.temporaryPaths().empty());  // the probe leaves nothing behind
}

#ifdef _WIN32
// Real editors, made from the one without game data of this build: the made
// editor's checks read the .exe itself.
std::vector<std::uint8_t> editorCarrying(dataOrigin origin) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::string path = fromUtf16(std::wstring_view(self));
    path.erase(path.find_last_of("\\/") + 1);
    const auto bytes = testing::readWholeFile(path + VORLITANE_EDITOR_FROM_TEST);
    const auto editor = editorExe::open(bytes);
    EXPECT_TRUE(editor.ok()) << VORLITANE_EDITOR_FROM_TEST;
    if (!editor) {
        return {};
    }
    std::vector<namedFile> named;
    const memoryFileSet game = testing::makeGameFiles({.primarySlots = 17, .secondarySlots = 3, .turnLimit = 21});
    if (origin != dataOrigin::noGameData) {
        for (const std::string& file : gameFilePaths()) {
            named.push_back({file, *game.read(file)});
        }
    }
    return editor->withDataArea(*packDataArea(named, origin, editor->areaCapacity()));
}

// The second start: the made editor beside starts at once, with no box and
// no search.
TEST_F(firstRunTest, secondStartOpensTheMadeEditorAtOnce) {
    fake_.putFile(besideEditor, editorCarrying(dataOrigin::gameFiles));
    putGame(fake_, "D:/DAT");
    EXPECT_EQ(run(), firstRunEnd::startedMadeEditor);
    EXPECT_EQ(forwardSlashes(screen_.events), std::vector<std::string>{"start: " + besideEditor});
    EXPECT_EQ(files_.listings(), 0);
    EXPECT_TRUE(maker_.calls.empty());
}

// An editor of that name that carries no game data (a second copy of the
// download) is not started; it is ours, so the new one may replace it.
TEST_F(firstRunTest, anEditorWithoutGameDataBesideIsMadeAnew) {
    fake_.putFile(besideEditor, editorCarrying(dataOrigin::noGameData));
    putGame(fake_, "D:/DAT");
    EXPECT_EQ(madeEditorBeside(editorPath, files_), std::nullopt);
    screen_.answers = {true};
    EXPECT_EQ(run(), firstRunEnd::madeAndStarted);
    EXPECT_EQ(forwardSlashes(maker_.calls), forwardSlashes({"D:/DAT | " + editorPath + " -> " + besideEditor}));
}
#endif

}  // namespace
}  // namespace vorlitane
