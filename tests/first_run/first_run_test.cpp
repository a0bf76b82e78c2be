#include "first_run/first_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "exe/editor_exe.h"
#include "first_run_support.h"
#include "platform/safe_write.h"
#include "savegame/game_folder.h"
#include "support/pe_builder.h"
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
const userFolders playerFolders{"C:/Users/Player/AppData/Local/Temp", "C:/Users/Player/Documents",
                                "C:/Users/Player/Desktop"};

constexpr std::uint64_t release(std::uint64_t major, std::uint64_t minor, std::uint64_t patch) {
    return major << 48 | minor << 32 | patch << 16;
}

// The game files of putGame, packed as an editor carries them.
std::vector<std::uint8_t> gameArea(dataOrigin origin) {
    static const memoryFileSet game =
        testing::makeGameFiles({.primarySlots = 17, .secondarySlots = 3, .turnLimit = 21});
    std::vector<namedFile> named;
    if (origin != dataOrigin::noGameData) {
        for (const std::string& path : gameFilePaths()) {
            named.push_back({path, *game.read(path)});
        }
    }
    return *packDataArea(named, origin, dataAreaCapacity);
}

// An editor of ours made by the PE builder, of release `version`: the
// downloaded one (no game data), a made one, or a development build.
std::vector<std::uint8_t> builtEditor(dataOrigin origin, std::uint64_t version) {
    const std::string_view description = origin == dataOrigin::noGameData ? noGameDataDescription
                                         : origin == dataOrigin::standIn  ? standInDescription
                                                                          : gameFilesDescription;
    return testing::buildEditor(gameArea(origin), description, version).bytes;
}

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
    fileChoice chooseEditorFile(const std::string& suggestedName, const std::string& folder) override {
        events.push_back("save dialog: " + suggestedName + (folder.empty() ? "" : " in " + folder));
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
                return makeEditorFailure{fault, fault == makeEditorFault::output ? output : game,
                                         error("refused by the test")};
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

    firstRunEnd run(const std::string& editor = editorPath) {
        return runFirstRun(screen_, editor, playerFolders, drives, files_, maker_.maker());
    }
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
    EXPECT_EQ(forwardSlashes(screen_.events),
              forwardSlashes({
                  "ask: Found the game's files in D:/DAT. Make your editor from them?",
                  "save dialog: Panzer General Save Editor.exe",
                  "error: Your editor could not be written there:\n" +
                      std::string("C:/Users/Player/Documents/PG.exe: refused by the test"),
                  "save dialog: Panzer General Save Editor.exe",
                  "info: " + madeEditorText("C:/Users/Player/Desktop/PG.exe", false),
                  "start: C:/Users/Player/Desktop/PG.exe",
              }));
    EXPECT_FALSE(fake_.exists(besideEditor));
    EXPECT_TRUE(fake_.exists("C:/Users/Player/Desktop/PG.exe"));
}

// Cancel in the picker, with nothing found or after No, and in the Save
// dialog: one box names the step cancelled and the command that makes the
// editor instead; nothing is written.
TEST_F(firstRunTest, cancelAtAnyStepWritesNothing) {
    struct step {
        const char* what;
        bool gameOnCd;
        bool folderWritable;
        std::deque<bool> answers;
        std::deque<fileChoice> folders;
        std::deque<fileChoice> editorFiles;
        std::vector<std::string> shown;  // before the cancel box
        std::string cancelBox;
    };
    const std::string found = "ask: Found the game's files in D:/DAT. Make your editor from them?";
    const std::string picker = "folder picker: " + std::string(chooseFolderPrompt);
    const std::string save = "save dialog: Panzer General Save Editor.exe";
    // The box as the player reads it: the step cancelled, and the command
    // that makes the editor all the same.
    const std::string command =
        " Nothing was written.\n\nA command prompt in this folder makes it too:\npgsave make-editor D:\\ "
        "\"Panzer General Save Editor.exe\"";
    const std::string noGame =
        "info: Your editor was not made: it needs the game's files, from the game's folder, "
        "its CD or its DAT folder." +
        command;
    const std::string noPlace = "info: Your editor was not made: no place to keep it was chosen." + command;
    const std::vector<step> steps{
        {"picker, nothing found", false, true, {}, {fileChoice::cancelled()}, {}, {picker}, noGame},
        {"picker after No", true, true, {false}, {fileChoice::cancelled()}, {}, {found, picker}, noGame},
        {"Save dialog", true, false, {true}, {}, {fileChoice::cancelled()}, {found, save}, noPlace},
        {"Save dialog after a picked folder",
         false,
         false,
         {},
         {fileChoice::chosen("E:/PANZER")},
         {fileChoice::cancelled()},
         {picker, save},
         noPlace},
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
        EXPECT_EQ(runFirstRun(screen, editorPath, playerFolders, drives, files, maker.maker()), firstRunEnd::cancelled)
            << cancelled.what;
        auto expected = cancelled.shown;
        expected.push_back(cancelled.cancelBox);
        EXPECT_EQ(forwardSlashes(screen.events), forwardSlashes(expected)) << cancelled.what;
        EXPECT_TRUE(maker.calls.empty()) << cancelled.what;
        EXPECT_EQ(fake.paths(), before) << cancelled.what;
    }
}

// The writability probe whose file cannot be removed again (a folder that
// takes new files but lets none be deleted): the box says what was left
// instead of "Nothing was written".
TEST_F(firstRunTest, aTestFileThatStaysIsNamedInsteadOfNothingWritten) {
    files_.refuseRemoval("C:/Users/Player/Downloads", error("unlink the test file: Operation not permitted"));
    screen_.folders = {fileChoice::cancelled()};
    EXPECT_EQ(run(), firstRunEnd::cancelled);
    ASSERT_EQ(fake_.temporaryPaths().size(), 1u);
    const std::string shown = screen_.events.back();
    EXPECT_EQ(shown,
              "info: Your editor was not made: it needs the game's files, from the game's folder, its CD or "
              "its DAT folder. Nothing was written but a test file that could not be removed again: unlink "
              "the test file: Operation not permitted.\n\nA command prompt in this folder makes it too:\n"
              "pgsave make-editor D:\\ \"Panzer General Save Editor.exe\"");
    EXPECT_EQ(shown.find("Nothing was written."), std::string::npos);
}

// The downloaded editor is never written over: renamed to the made editor's
// name, or reached through a link of that name, it is neither started as one
// nor the place to write. Real editors and the real maker: only the check
// that the two names are one file keeps the maker from being pointed at the
// download (where it would refuse, and the player would see a failure).
TEST_F(firstRunTest, neverWritesOverTheDownloadedEditor) {
    struct layout {
        const char* what;
        std::string editor;
        bool linkBeside;
    };
    const std::vector<layout> layouts{
        {"renamed to the made editor's name", besideEditor, false},
        {"a link of the made editor's name beside it", editorPath, true},
    };
    const std::vector<std::uint8_t> download = builtEditor(dataOrigin::noGameData, release(1, 0, 0));
    for (const layout& download_ : layouts) {
        fakeFileSystem fake;
        fake.putFile(download_.editor, download);
        if (download_.linkBeside) {
            fake.putLink(besideEditor, download_.editor);
        }
        putGame(fake, "D:/DAT");
        fakeScreen screen;
        screen.answers = {true};
        screen.editorFiles = {fileChoice::chosen("C:/Users/Player/Desktop/PG.exe")};
        EXPECT_EQ(runFirstRun(screen, download_.editor, playerFolders, drives, fake), firstRunEnd::madeAndStarted)
            << download_.what;
        EXPECT_EQ(forwardSlashes(screen.events),
                  forwardSlashes({
                      "ask: Found the game's files in D:/DAT. Make your editor from them?",
                      "save dialog: Panzer General Save Editor.exe",
                      "info: " + madeEditorText("C:/Users/Player/Desktop/PG.exe", false),
                      "start: C:/Users/Player/Desktop/PG.exe",
                  }))
            << download_.what;
        EXPECT_EQ(fake.contents(download_.editor), download) << download_.what;
        EXPECT_TRUE(editorExe::open(*fake.contents("C:/Users/Player/Desktop/PG.exe")).ok()) << download_.what;
    }
}

// A file of the made editor's name that is no editor (the player's own, a
// damaged download) is neither started nor written over.
TEST_F(firstRunTest, aFileOfTheMadeEditorsNameThatIsNoEditorIsLeftAlone) {
    const std::vector<std::uint8_t> foreign{'M', 'Z', 'n', 'o', 't'};
    fake_.putFile(besideEditor, foreign);
    putGame(fake_, "D:/DAT");
    std::vector<error> left;
    EXPECT_EQ(madeEditorBeside(editorPath, files_), std::nullopt);
    EXPECT_EQ(editorDestination(editorPath, files_, left), std::nullopt);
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

// A picker or Save dialog that cannot be shown (COM that does not start, a
// missing library) or whose chosen item is no folder on disk ends the run
// with its code and the command that needs no dialog.
TEST_F(firstRunTest, aDialogThatFailsEndsTheRunWithTheCommand) {
    struct failure {
        const char* what;
        bool gameOnCd;
        bool folderWritable;
        std::deque<fileChoice> folders;
        std::deque<fileChoice> editorFiles;
    };
    const std::vector<failure> failures{
        {"folder picker",
         false,
         true,
         {fileChoice::failed({windowsError::kind::hresult, 0x80004005u, "Unspecified error"})},
         {}},
        {"Save dialog", true, false, {}, {fileChoice::failed(windowsError::commonDialog(0x3002u))}},
    };
    for (const failure& failed : failures) {
        fakeFileSystem fake;
        fake.putFile(editorPath, downloadedBytes);
        if (failed.gameOnCd) {
            putGame(fake, "D:/DAT");
        }
        watchedFileSystem files(fake);
        if (!failed.folderWritable) {
            files.refuseNewFiles("C:/Users/Player/Downloads", error("cannot create: Access is denied"));
        }
        const auto before = fake.paths();
        fakeScreen screen;
        screen.answers = {true};
        screen.folders = failed.folders;
        screen.editorFiles = failed.editorFiles;
        fakeMaker maker;
        EXPECT_EQ(runFirstRun(screen, editorPath, playerFolders, drives, files, maker.maker()), firstRunEnd::failed)
            << failed.what;
        const windowsError& why =
            failed.folders.empty() ? failed.editorFiles.front().failure : failed.folders.front().failure;
        EXPECT_EQ(screen.events.back(), "error: " + fileSelectionFailedText(why) +
                                            "\n\nA command prompt in this folder makes it too:\npgsave make-editor "
                                            "D:\\ \"Panzer General Save Editor.exe\"")
            << failed.what;
        EXPECT_TRUE(maker.calls.empty()) << failed.what;
        EXPECT_EQ(fake.paths(), before) << failed.what;
    }
}

// The game's files that fail in the making (a folder changed since it was
// checked, files too large for the editor) are a wrong folder: the picker
// asks again, and the run goes on to the editor.
TEST_F(firstRunTest, aGameFolderThatFailsInTheMakingAsksForAnother) {
    for (const makeEditorFault fault : {makeEditorFault::gameFolder, makeEditorFault::gameFilesTooLarge}) {
        fakeFileSystem fake;
        fake.putFile(editorPath, downloadedBytes);
        putGame(fake, "D:/DAT");
        putGame(fake, "E:/PANZER/DAT");
        fakeScreen screen;
        screen.answers = {true};
        screen.folders = {fileChoice::chosen("E:/PANZER")};
        fakeMaker maker;
        maker.failures = {fault};
        EXPECT_EQ(runFirstRun(screen, editorPath, playerFolders, drives, fake, maker.maker()),
                  firstRunEnd::madeAndStarted)
            << static_cast<int>(fault);
        EXPECT_EQ(forwardSlashes(screen.events),
                  forwardSlashes({
                      "ask: Found the game's files in D:/DAT. Make your editor from them?",
                      "error: These are not the game's files:\nD:/DAT: refused by the test",
                      "folder picker: " + std::string(chooseFolderPrompt),
                      "info: " + madeEditorText(besideEditor),
                      "start: " + besideEditor,
                  }))
            << static_cast<int>(fault);
        EXPECT_EQ(forwardSlashes(maker.calls), forwardSlashes({"D:/DAT | " + editorPath + " -> " + besideEditor,
                                                               "E:/PANZER | " + editorPath + " -> " + besideEditor}))
            << static_cast<int>(fault);
    }
}

TEST_F(firstRunTest, theEditorGoesBesideTheDownloadedOne) {
    std::vector<error> left;
    EXPECT_EQ(forwardSlashes({madeEditorPathBeside(editorPath)}).front(), besideEditor);
    EXPECT_EQ(forwardSlashes({editorDestination(editorPath, files_, left).value_or("")}).front(), besideEditor);
    EXPECT_TRUE(fake_.temporaryPaths().empty());  // the probe leaves nothing behind
    EXPECT_TRUE(left.empty());
}

TEST(firstRunPlaces, aProgramInTheTemporaryFolderIsRecognised) {
    const std::string temp = "C:\\Users\\Player\\AppData\\Local\\Temp\\";
    const struct {
        const char* editor;
        std::string temporary;
        bool inside;
    } cases[] = {
        {"C:/Users/Player/AppData/Local/Temp/Temp1_vorlitane-1.0.0-windows.zip/vorlitane.exe", temp, true},
        {"c:/users/player/appdata/local/temp/Temp1_x.zip/vorlitane.exe", temp, true},
        {"C:/Users/Player/AppData/Local/Temp/7zO4A2C/vorlitane.exe", temp, true},
        {"C:/Users/Player/AppData/Local/Temp/vorlitane.exe", "C:/Users/Player/AppData/Local/Temp", true},
        {"C:/Users/Player/AppData/Local/Temporary/vorlitane.exe", temp, false},
        {"C:/Users/Player/AppData/Local/vorlitane.exe", temp, false},
        {"C:/Users/Player/Downloads/vorlitane.exe", temp, false},
        {"C:/Users/Player/AppData/Local/Temp/vorlitane.exe", "", false},
        // A root is no temporary folder: TEMP=C:\ takes in no program of the drive.
        {"C:/Games/PG/vorlitane.exe", "C:\\", false},
        {"C:/vorlitane.exe", "c:/", false},
        {"C:/Games/vorlitane.exe", "C:", false},
        {"/home/player/vorlitane.exe", "/", false},
        {"//SERVER/Share/PG/vorlitane.exe", "\\\\server\\share\\", false},
        {"//SERVER/Share/Temp/x/vorlitane.exe", "\\\\server\\share\\Temp", true},
        {"C:/TEMP/Temp1_x.zip/vorlitane.exe", "C:\\TEMP\\", true},
    };
    for (const auto& place : cases) {
        EXPECT_EQ(runsFromTemporaryFolder(place.editor, place.temporary), place.inside)
            << place.editor << " in " << place.temporary;
    }
}

TEST(firstRunPlaces, theSaveDialogProposesDocumentsElseTheDesktop) {
    const struct {
        const char* what;
        std::vector<std::string> files;
        const char* proposed;
    } cases[] = {
        {"both", {"C:/Users/Player/Documents/a.txt", "C:/Users/Player/Desktop/b.lnk"}, "C:/Users/Player/Documents"},
        {"no Documents", {"C:/Users/Player/Desktop/b.lnk"}, "C:/Users/Player/Desktop"},
        {"Documents is a file",
         {"C:/Users/Player/Documents", "C:/Users/Player/Desktop/b.lnk"},
         "C:/Users/Player/Desktop"},
        {"neither", {"C:/Users/Player/Music/c.mp3"}, ""},
    };
    for (const auto& place : cases) {
        fakeFileSystem fake;
        for (const std::string& file : place.files) {
            fake.putFile(file, {'x'});
        }
        EXPECT_EQ(proposedFolder(playerFolders, fake), place.proposed) << place.what;
    }
}

// Started from inside a zip (Explorer unpacks it to the temporary folder,
// which takes new files and is cleaned later): nothing is written there; a
// box says why, and the Save dialog proposes Documents.
TEST_F(firstRunTest, insideAZipTheEditorIsSavedWhereItIsKept) {
    const std::string unpacked = "C:/Users/Player/AppData/Local/Temp/Temp1_vorlitane-1.0.0-windows.zip";
    const std::string inZip = unpacked + "/vorlitane.exe";
    const std::string kept = "C:/Users/Player/Documents/Panzer General Save Editor.exe";
    fake_.putFile(inZip, downloadedBytes);
    fake_.putFile("C:/Users/Player/Documents/letter.txt", {'x'});
    putGame(fake_, "D:/DAT");
    screen_.answers = {true};
    screen_.editorFiles = {fileChoice::chosen(kept)};
    EXPECT_EQ(run(inZip), firstRunEnd::madeAndStarted);
    EXPECT_EQ(forwardSlashes(screen_.events),
              forwardSlashes({
                  "ask: Found the game's files in D:/DAT. Make your editor from them?",
                  "info: " + std::string(temporaryFolderText),
                  "save dialog: Panzer General Save Editor.exe in C:/Users/Player/Documents",
                  "info: Your editor is made: " + kept +
                      ". It starts now; from now on, start it from there.\n\nIn the editor, the menu of the window's "
                      "icon (top left, or Alt+Space) also holds Units... (Ctrl+U), every unit of the save with single "
                      "edits, and Restore the original... (Ctrl+R).",
                  "start: " + kept,
              }));
    EXPECT_EQ(forwardSlashes(maker_.calls), forwardSlashes({"D:/DAT | " + inZip + " -> " + kept}));
    EXPECT_EQ(files_.callsUnder(unpacked + "/."), 0);  // not even a test file
    EXPECT_FALSE(fake_.exists(unpacked + "/Panzer General Save Editor.exe"));
}

// The second start, with real editors of the PE builder: the made editor
// beside starts at once, with no search, unless it is of an older release
// than this one. Then the player is asked once; Yes makes it again from the
// game files it carries, the old one staying until the new one is complete.
TEST_F(firstRunTest, secondStartOffersToMakeAnOlderEditorAgain) {
    struct start {
        const char* what;
        std::uint64_t made;
        std::deque<bool> answers;
        bool madeAgain;
    };
    const std::uint64_t running = release(1, 2, 0);
    const std::vector<start> starts{
        {"same release", running, {}, false},
        {"a later release", release(1, 10, 0), {}, false},
        {"an older release, Yes", release(1, 1, 3), {true}, true},
        {"an older release, No", release(0, 9, 0), {false}, false},
    };
    const std::vector<std::uint8_t> download = builtEditor(dataOrigin::noGameData, running);
    for (const start& second : starts) {
        fakeFileSystem fake;
        fake.putFile(editorPath, download);
        const std::vector<std::uint8_t> made = builtEditor(dataOrigin::gameFiles, second.made);
        fake.putFile(besideEditor, made);
        putGame(fake, "D:/DAT");
        watchedFileSystem files(fake);
        fakeScreen screen;
        screen.answers = second.answers;
        fakeMaker maker;
        EXPECT_EQ(runFirstRun(screen, editorPath, playerFolders, drives, files, maker.maker()),
                  firstRunEnd::startedMadeEditor)
            << second.what;
        std::vector<std::string> expected;
        if (!second.answers.empty()) {
            expected.push_back("ask: " + olderEditorText(besideEditor, second.made, running));
        }
        if (second.madeAgain) {
            expected.push_back("info: " + madeEditorText(besideEditor));
        }
        expected.push_back("start: " + besideEditor);
        EXPECT_EQ(forwardSlashes(screen.events), forwardSlashes(expected)) << second.what;
        EXPECT_EQ(files.listings(), 0) << second.what;
        EXPECT_TRUE(maker.calls.empty()) << second.what;
        EXPECT_TRUE(fake.temporaryPaths().empty()) << second.what;

        const auto now = fake.contents(besideEditor);
        const auto editor = editorExe::open(*now);
        ASSERT_TRUE(editor.ok()) << second.what;
        EXPECT_EQ(editor->fileVersion(), second.madeAgain ? running : second.made) << second.what;
        EXPECT_TRUE(editor->describedAs(gameFilesDescription)) << second.what;
        EXPECT_EQ(editor->files().origin(), dataOrigin::gameFiles) << second.what;
        const auto carried = editorExe::open(made);
        for (const std::string& path : gameFilePaths()) {
            const auto before = carried->files().read(path);
            const auto after = editor->files().read(path);
            ASSERT_TRUE(after.ok()) << second.what << ": " << path;
            EXPECT_TRUE(std::equal(before->begin(), before->end(), after->begin(), after->end()))
                << second.what << ": " << path;
        }
        if (!second.madeAgain) {
            EXPECT_EQ(now, made) << second.what;
        }
    }
}

// Making it again fails (the folder takes no new file now, the disk fills up
// while the new one is written): the old editor stays byte for byte and
// starts.
TEST_F(firstRunTest, anOlderEditorThatCannotBeMadeAgainStaysAndStarts) {
    const std::vector<std::uint8_t> made = builtEditor(dataOrigin::gameFiles, release(1, 0, 0));
    for (const bool diskFull : {false, true}) {
        fakeFileSystem fake;
        fake.putFile(editorPath, builtEditor(dataOrigin::noGameData, release(1, 1, 0)));
        fake.putFile(besideEditor, made);
        watchedFileSystem files(fake);
        if (diskFull) {
            std::size_t used = 0;
            for (const std::string& path : fake.paths()) {
                used += fake.contents(path)->size();
            }
            fake.limitCapacity(used + made.size() / 2);
        } else {
            files.refuseNewFiles("C:/Users/Player/Downloads", error("cannot create: Access is denied"));
        }
        fakeScreen screen;
        screen.answers = {true};
        EXPECT_EQ(runFirstRun(screen, editorPath, playerFolders, drives, files), firstRunEnd::startedMadeEditor);
        ASSERT_EQ(screen.events.size(), 3u) << diskFull;
        const std::string shown = forwardSlashes(screen.events)[1];
        EXPECT_EQ(shown.rfind("error: " + std::string(cannotMakeAgainText) + besideEditor + ": ", 0), 0u) << shown;
        EXPECT_EQ(forwardSlashes(screen.events).back(), "start: " + besideEditor);
        EXPECT_EQ(fake.contents(besideEditor), made) << diskFull;
        EXPECT_TRUE(fake.temporaryPaths().empty()) << diskFull;
    }
}

// Under the made editor's name, only an editor that carries the game's own
// files is started: a development build with the stand-in set and a second
// copy of the download are not, and are ours, so the new one replaces them.
TEST_F(firstRunTest, onlyAnEditorWithTheGamesFilesBesideIsStarted) {
    for (const dataOrigin origin : {dataOrigin::standIn, dataOrigin::noGameData}) {
        fakeFileSystem fake;
        fake.putFile(editorPath, builtEditor(dataOrigin::noGameData, release(1, 0, 0)));
        fake.putFile(besideEditor, builtEditor(origin, release(1, 0, 0)));
        putGame(fake, "D:/DAT");
        EXPECT_EQ(madeEditorBeside(editorPath, fake), std::nullopt) << static_cast<int>(origin);
        fakeScreen screen;
        screen.answers = {true};
        EXPECT_EQ(runFirstRun(screen, editorPath, playerFolders, drives, fake), firstRunEnd::madeAndStarted);
        EXPECT_EQ(forwardSlashes(screen.events),
                  forwardSlashes({
                      "ask: Found the game's files in D:/DAT. Make your editor from them?",
                      "info: " + madeEditorText(besideEditor),
                      "start: " + besideEditor,
                  }))
            << static_cast<int>(origin);
        const auto editor = editorExe::open(*fake.contents(besideEditor));
        ASSERT_TRUE(editor.ok());
        EXPECT_EQ(editor->files().origin(), dataOrigin::gameFiles) << static_cast<int>(origin);
    }
}

TEST(firstRunTexts, versionsReadAsReleases) {
    EXPECT_EQ(versionText(release(1, 0, 0)), "1.0.0");
    EXPECT_EQ(versionText(release(2, 13, 65535)), "2.13.65535");
    EXPECT_EQ(versionText(release(1, 2, 3) | 4), "1.2.3.4");
}

#ifdef _WIN32
std::string folderOfThisTest() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::string path = fromUtf16(std::wstring_view(self));
    path.erase(path.find_last_of("\\/") + 1);
    return path;
}

// The editor of this build says its release in the fixed version
// information, where the first run compares it.
TEST(firstRunWindows, theBuiltEditorSaysItsRelease) {
    const auto bytes = testing::readWholeFile(folderOfThisTest() + VORLITANE_EDITOR_FROM_TEST);
    const auto editor = editorExe::open(bytes);
    ASSERT_TRUE(editor.ok()) << VORLITANE_EDITOR_FROM_TEST;
    ASSERT_TRUE(editor->fileVersion().has_value());
    EXPECT_EQ(versionText(*editor->fileVersion()), VORLITANE_PROJECT_VERSION);
}
#endif

// Yes to the first copy found ends the search: no other copy is offered,
// and the editor is made from the one taken.
TEST_F(firstRunTest, yesToTheFirstCopyAsksNoMore) {
    putGame(fake_, "D:/DAT");
    putGame(fake_, "C:/PANZER/DAT");
    screen_.answers = {true, true};
    EXPECT_EQ(run(), firstRunEnd::madeAndStarted);
    EXPECT_EQ(forwardSlashes(screen_.events).front(),
              "ask: Found the game's files in D:/DAT. Make your editor from them?");
    EXPECT_EQ(screen_.answers.size(), 1u);
    EXPECT_EQ(forwardSlashes(maker_.calls), forwardSlashes({"D:/DAT | " + editorPath + " -> " + besideEditor}));
}

// The made editor beside that does not start: the player is told, and the
// run ends as failed.
TEST_F(firstRunTest, aMadeEditorThatDoesNotStartAtTheSecondStartIsShown) {
    fake_.putFile(editorPath, builtEditor(dataOrigin::noGameData, release(1, 0, 0)));
    fake_.putFile(besideEditor, builtEditor(dataOrigin::gameFiles, release(1, 0, 0)));
    screen_.startFails = true;
    EXPECT_EQ(run(), firstRunEnd::failed);
    EXPECT_EQ(forwardSlashes(screen_.events),
              forwardSlashes({"start: " + besideEditor, "error: Your editor could not be started:\nstart " +
                                                            besideEditor + ": Windows error 193"}));
}

// A template that cannot make editors is not tried again: one making, one
// box, with the test file that stayed behind named in it.
TEST_F(firstRunTest, aTemplateThatCannotMakeEditorsEndsTheRunAtOnce) {
    putGame(fake_, "D:/DAT");
    files_.refuseRemoval("C:/Users/Player/Downloads", error("unlink the test file: Operation not permitted"));
    screen_.answers = {true};
    maker_.failures = {makeEditorFault::editorTemplate};
    EXPECT_EQ(run(), firstRunEnd::failed);
    EXPECT_EQ(maker_.calls.size(), 1u);
    EXPECT_EQ(forwardSlashes(screen_.events),
              forwardSlashes({"ask: Found the game's files in D:/DAT. Make your editor from them?",
                              "error: " + std::string(cannotMakeText) +
                                  "D:/DAT: refused by the test\n\nA test file could not be removed again: unlink "
                                  "the test file: Operation not permitted."}));
}

// From inside a zip, the box about the temporary folder comes once, before
// the first Save dialog, not before each one asked again.
TEST_F(firstRunTest, theTemporaryFolderIsExplainedOnceInAZip) {
    const std::string inZip = "C:/Users/Player/AppData/Local/Temp/Temp1_vorlitane.zip/vorlitane.exe";
    fake_.putFile(inZip, downloadedBytes);
    putGame(fake_, "D:/DAT");
    screen_.answers = {true};
    screen_.editorFiles = {fileChoice::chosen("C:/Users/Player/Desktop/PG.exe"),
                           fileChoice::chosen("C:/Users/Player/Desktop/Other.exe")};
    maker_.failures = {makeEditorFault::output};
    EXPECT_EQ(run(inZip), firstRunEnd::madeAndStarted);
    EXPECT_EQ(forwardSlashes(screen_.events),
              forwardSlashes({
                  "ask: Found the game's files in D:/DAT. Make your editor from them?",
                  "info: " + std::string(temporaryFolderText),
                  "save dialog: Panzer General Save Editor.exe",
                  "error: " + std::string(cannotWriteText) + "C:/Users/Player/Desktop/PG.exe: refused by the test",
                  "save dialog: Panzer General Save Editor.exe",
                  "info: " + madeEditorText("C:/Users/Player/Desktop/Other.exe", false),
                  "start: C:/Users/Player/Desktop/Other.exe",
              }));
}

// `editor` with the signature of its fixed version information cleared: an
// editor of ours still, whose release cannot be read.
std::vector<std::uint8_t> withoutRelease(std::vector<std::uint8_t> editor) {
    const std::uint8_t signature[] = {0xBD, 0x04, 0xEF, 0xFE};
    const auto at = std::search(editor.begin(), editor.end(), std::begin(signature), std::end(signature));
    EXPECT_NE(at, editor.end());
    std::fill_n(at, 4, std::uint8_t{0});
    return editor;
}

// The second start compares releases only when both can be read: a made
// editor or a running program without a readable release, or a running
// program that is no editor of ours, never brings the offer to make it again
// (nor a crash); the made editor starts as it is.
TEST_F(firstRunTest, aReleaseThatCannotBeReadOffersNoNewEditor) {
    struct start {
        const char* what;
        std::vector<std::uint8_t> made;
        std::vector<std::uint8_t> running;
    };
    const auto made = [](std::uint64_t version) { return builtEditor(dataOrigin::gameFiles, version); };
    const auto download = [](std::uint64_t version) { return builtEditor(dataOrigin::noGameData, version); };
    const std::vector<start> starts{
        {"the made editor's release unreadable", withoutRelease(made(release(1, 0, 0))), download(release(1, 2, 0))},
        {"this program's release unreadable", made(release(1, 0, 0)), withoutRelease(download(release(1, 2, 0)))},
        {"neither release readable", withoutRelease(made(release(1, 0, 0))),
         withoutRelease(download(release(1, 2, 0)))},
        {"this program no editor of ours", made(release(1, 0, 0)), downloadedBytes},
    };
    for (const start& second : starts) {
        fakeFileSystem fake;
        fake.putFile(editorPath, second.running);
        fake.putFile(besideEditor, second.made);
        ASSERT_TRUE(editorExe::open(second.made).ok()) << second.what;
        fakeScreen screen;
        EXPECT_EQ(runFirstRun(screen, editorPath, playerFolders, drives, fake), firstRunEnd::startedMadeEditor)
            << second.what;
        EXPECT_EQ(forwardSlashes(screen.events), forwardSlashes({"start: " + besideEditor})) << second.what;
        EXPECT_EQ(fake.contents(besideEditor), second.made) << second.what;
    }
}

// The download under the made editor's name, on a file system that cannot
// say what it is: its name alone keeps it from being written over.
TEST_F(firstRunTest, theDownloadUnderTheMadeNameIsNeverTheDestination) {
    fake_.putFile(besideEditor, downloadedBytes);
    files_.refuse(besideEditor, error("cannot read the file's information"));
    std::vector<error> left;
    EXPECT_EQ(editorDestination(besideEditor, files_, left), std::nullopt);
}

// Saved from inside a zip beside the running program, under the made name:
// that program is in a folder that goes away, so the box does not offer it.
TEST_F(firstRunTest, anEditorSavedBesideTheProgramInAZipIsStartedFromThere) {
    const std::string unpacked = "C:/Users/Player/AppData/Local/Temp/Temp1_vorlitane.zip";
    const std::string inZip = unpacked + "/vorlitane.exe";
    const std::string beside = unpacked + "/Panzer General Save Editor.exe";
    fake_.putFile(inZip, downloadedBytes);
    putGame(fake_, "D:/DAT");
    screen_.answers = {true};
    screen_.editorFiles = {fileChoice::chosen(beside)};
    EXPECT_EQ(run(inZip), firstRunEnd::madeAndStarted);
    EXPECT_EQ(forwardSlashes(screen_.events).at(3), "info: " + madeEditorText(beside, false));
}

TEST(firstRunTexts, everyTestFileLeftBehindIsNamed) {
    EXPECT_EQ(cancelledText(cancelledStep::gameFolder, {error("a: denied"), error("b: denied")}),
              "Your editor was not made: it needs the game's files, from the game's folder, its CD or its DAT "
              "folder. Nothing was written but a test file that could not be removed again: a: denied; b: denied." +
                  std::string(commandAlternativeText));
}

TEST(firstRunTexts, aBuildNumberIsShownFromOne) { EXPECT_EQ(versionText(release(1, 2, 3) | 1), "1.2.3.1"); }

}  // namespace
}  // namespace vorlitane
