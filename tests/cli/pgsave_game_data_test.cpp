// pgsave with a player's own game files (--game-data), putting backups back
// (restore), and make-editor's checks before it writes anything. In-process
// over real files: natively and, cross-compiled, under wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/path.h"
#include "cli/run_pgsave.h"
#include "savegame/game_folder.h"
#include "savegame/save_layout.h"
#include "support/save_builder.h"
#include "support/scratch_folder.h"

namespace vorlitane {
namespace {

using testing::saveBuilder;

// Runs pgsave in process over real files in a scratch folder and compares its exit status, its two
// output streams and the files it leaves. The fixture lays out the player's game files and one
// save, and run() builds a new setup from the fixture's members at each call, so a test sets
// standIn_ or carriesData_ before the run it is meant for. The save tells which game data was in
// use: with a turn limit of 30 it reads as turn 11, with 12 it is refused. Files stay between the
// runs of one test, so later steps often rest on what earlier ones wrote.
struct runOutcome {
    // No test expects -1, so an outcome that was never filled in cannot pass for a real exit
    // status.
    int status = -1;
    std::string out;
    std::string err;
};

// pgsave carries a set with a turn limit of 12; the player's copy of the game,
// in PANZER/DAT with lower-case names, has one of 30. A save with 20 turns
// left is valid only under the player's files.
class pgsaveGameDataTest : public ::testing::Test {
protected:
    pgsaveGameDataTest() : builtinFiles_(testing::makeGameFiles({.turnLimit = 12})), builtin_(builtinFiles_) {
        const memoryFileSet player = testing::makeGameFiles({.turnLimit = 30});
        std::filesystem::create_directories(testing::nativePath(folder_.at("PANZER/DAT")));
        for (const std::string& path : gameFilePaths()) {
            // Drops the part up to the first slash. A path without one is kept whole, because npos
            // + 1 wraps round to 0.
            std::string name = path.substr(path.find('/') + 1);
            for (char& c : name) {
                // tolower is undefined for negative values, which a plain char can hold, hence the
                // cast to unsigned char first.
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            const auto bytes = player.read(path);
            folder_.write("PANZER/DAT/" + name, {bytes->begin(), bytes->end()});
        }
        // Strength 6 is below 10, so heal-10 has something to change and a backup to make. The
        // bytes are kept as well as written, for the tests to compare the file with later.
        playerSave_ = saveBuilder().turnsLeft(20).unitAt(1, {.strength = 6}).bytes();
        folder_.write("GAME.SV1", playerSave_);
    }

    runOutcome run(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        // The values go in by position, and standIn_ and carriesData_ are both bool: swapped, they
        // would still compile. No test creates vorlitane.exe, which makes make-editor fail when it
        // is not given another template.
        const pgsaveSetup setup{systemFileSystem(),          builtin_,    standIn_, "the built-in test files",
                                folder_.at("vorlitane.exe"), carriesData_};
        runOutcome outcome;
        outcome.status = runPgsave(args, out, err, setup);
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

    // Must stay declared before builtin_, which is constructed from it: members are initialised in
    // the order of their declaration, whatever the constructor's list says.
    memoryFileSet builtinFiles_;
    gameData builtin_;
    // When true, a save refused under the built-in data also brings the hint about --game-data;
    // when false, the refusal stands alone.
    bool standIn_ = true;
    // When false, pgsave must do without builtin_, although the setup still passes it, and looks
    // for the game's files near each save.
    bool carriesData_ = true;
    // The name holds a letter outside ASCII, so the tests also cover paths that need more than
    // plain ASCII.
    testing::scratchFolder folder_{"Spielst\u00e4nde"};
    std::vector<std::uint8_t> playerSave_;
};

// The turn shown is the limit less the turns left, plus one: 30 - 20 + 1 = 11. The built-in limit
// of 12 would refuse the save, so "11/30" proves that the given folder was used, whether it is the
// game's folder or DAT itself.
TEST_F(pgsaveGameDataTest, readsAndEditsWithThePlayersFilesFromTheGameFolderOrItsDatFolder) {
    const std::string save = folder_.at("GAME.SV1");
    for (const std::string& gameFolder : {folder_.at("PANZER"), folder_.at("PANZER/DAT")}) {
        SCOPED_TRACE(gameFolder);
        const runOutcome info = run({"--game-data", gameFolder, "info", save});
        EXPECT_EQ(info.status, 0) << info.err;
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // output begins with this text. The same idiom serves the other checks of a beginning.
        EXPECT_EQ(info.out.rfind("Scenario 1, turn 11/30, 1 active, 0 destroyed.\n", 0), 0u) << info.out;
    }

    // Here the option follows the command and is joined to its value by "=", while the runs above
    // put it first with a separate value. Both forms have to work.
    const runOutcome edit = run({"heal-10", "--game-data=" + folder_.at("PANZER"), save});
    EXPECT_EQ(edit.status, 0) << edit.err;
    EXPECT_EQ(edit.out, save + ": Units restored to strength 10 (1 units). Original backup: GAME.SV1.bak\n");
    // Reads the strength of slot 1 straight from the file: 6 before, 10 after the edit.
    EXPECT_EQ(folder_.read("GAME.SV1").at(saveBuilder().recordOffset(1) + layout::strengthByte), 10);
}

// Once per run, after the first save that does not match the stand-in set,
// and never with the player's files or for a file that cannot be read.
TEST_F(pgsaveGameDataTest, aSaveRefusedByStandInDataGetsOneHintNamingGameData) {
    // Two saves with the same bytes are refused for the same reason, so a hint printed for each
    // save would show up twice.
    folder_.write("GAME.SV2", playerSave_);
    const std::string first = folder_.at("GAME.SV1");
    const std::string second = folder_.at("GAME.SV2");
    const std::string missing = folder_.at("GAME.SV3");
    const std::string refused = ": invalid turn counter: 20 remaining (scenario limit 12)\n";
    const std::string hint =
        "pgsave: this pgsave carries stand-in game data, which real saves do not match; use --game-data FOLDER "
        "with your game's DAT folder\n";

    // The first refusal does not end the run. The second save is still tried and reported, and the
    // status is 1 for both.
    const runOutcome twice = run({"heal-10", first, second});
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(twice.err, "pgsave: " + first + refused + hint + "pgsave: " + second + refused);

    const runOutcome unreadable = run({"info", missing});
    EXPECT_EQ(unreadable.err.find("--game-data"), std::string::npos) << unreadable.err;

    standIn_ = false;
    EXPECT_EQ(run({"info", first}).err, "pgsave: " + first + refused);
    EXPECT_EQ(folder_.read("GAME.SV1"), playerSave_);
}

// The package's pgsave reads no save with the data it lacks; --game-data makes
// it work as any other.
TEST_F(pgsaveGameDataTest, withoutBuiltInDataEverySaveCommandNeedsTheGameFolder) {
    carriesData_ = false;
    const std::string save = folder_.at("GAME.SV1");
    // Nothing beside the save either: the folder holding the game's DAT lies
    // below it.
    const std::string saveFolder = folderOf(save);
    // The search covers three folders: the save's own, its parent and the one above. The message
    // must name them in that order.
    const std::string parent = folderOf(saveFolder);
    const std::string looked = saveFolder + ", " + parent + " and " + folderOf(parent);
    // Even restore, which only copies a backup, needs game data, because the backup is checked as
    // a save before it is put back.
    for (const std::string action : {"info", "heal-10", "refuel", "restore"}) {
        const runOutcome outcome = run({action, save});
        EXPECT_EQ(outcome.status, 2) << action;
        EXPECT_EQ(outcome.out, "") << action;
        EXPECT_EQ(outcome.err,
                  "pgsave: this pgsave carries no game data; give --game-data FOLDER with your game's folder, its CD "
                  "or its DAT folder\npgsave: " +
                      save + ": no game files beside it: looked in " + looked +
                      ", and in the DAT folder of each (any letter case)\n")
            << action;
    }
    EXPECT_EQ(folder_.read("GAME.SV1"), playerSave_);
    EXPECT_FALSE(folder_.exists("GAME.SV1.bak"));

    // A script reading --json hears of that save too, in its error object.
    const runOutcome json = run({"--json", "heal-10", save});
    EXPECT_EQ(json.status, 2) << json.err;
    EXPECT_EQ(json.out.rfind("{\"save\":\"", 0), 0u) << json.out << json.err;
    // Only the fixed text is compared: in JSON a path with backslashes is escaped and would not
    // match its plain form.
    EXPECT_NE(json.out.find("\",\"error\":\"no game files beside it: looked in "), std::string::npos) << json.out;
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 1) << json.out;
    EXPECT_FALSE(folder_.exists("GAME.SV1.bak"));

    const runOutcome edit = run({"--game-data", folder_.at("PANZER"), "heal-10", save});
    EXPECT_EQ(edit.status, 0) << edit.err;
    EXPECT_EQ(folder_.read("GAME.SV1").at(saveBuilder().recordOffset(1) + layout::strengthByte), 10);
}

// As DOSBox players keep it: the saves in the game's folder, which holds
// DAT. A pgsave without game data finds it beside each save and says where,
// once per folder.
TEST_F(pgsaveGameDataTest, withoutBuiltInDataTheGameBesideTheSaveIsUsed) {
    carriesData_ = false;
    std::filesystem::create_directories(testing::nativePath(folder_.at("PANZER/SAVES")));
    folder_.write("PANZER/GAME.SV1", playerSave_);
    // This save lies one level below the game's folder, so its search has to climb a step to reach
    // the same DAT as the first save. The notice is then expected once for both.
    folder_.write("PANZER/SAVES/GAME.SV2", playerSave_);
    const std::string first = folder_.at("PANZER/GAME.SV1");
    const std::string second = folder_.at("PANZER/SAVES/GAME.SV2");
    const std::string dat = joinPath(folder_.at("PANZER"), "DAT");
    const std::string used = "pgsave: using the game's files in " + dat + "\n";

    const runOutcome edit = run({"heal-10", first, second});
    EXPECT_EQ(edit.status, 0) << edit.err;
    EXPECT_EQ(edit.err, used);
    EXPECT_EQ(edit.out, first + ": Units restored to strength 10 (1 units). Original backup: GAME.SV1.bak\n" + second +
                            ": Units restored to strength 10 (1 units). Original backup: GAME.SV2.bak\n");
    EXPECT_EQ(folder_.read("PANZER/GAME.SV1").at(saveBuilder().recordOffset(1) + layout::strengthByte), 10);

    const runOutcome json = run({"--json", "info", first});
    EXPECT_EQ(json.status, 0) << json.err;
    // The notice goes to the error stream with --json too, so the standard output stays JSON for a
    // script to read.
    EXPECT_EQ(json.err, used);
    EXPECT_NE(json.out.find("\"gameData\":\""), std::string::npos) << json.out;

    // A relative name climbs from the current folder.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(testing::nativePath(folder_.at("PANZER/SAVES")));
    const runOutcome relative = run({"info", "GAME.SV2"});
    // The current folder belongs to the whole process. It is put back before the checks, for later
    // tests and because Windows cannot delete a folder that is still current.
    std::filesystem::current_path(previous);
    EXPECT_EQ(relative.status, 0) << relative.err;
    EXPECT_EQ(relative.err, "pgsave: using the game's files in " + joinPath("..", "DAT") + "\n");
    EXPECT_EQ(relative.out.rfind("Scenario 1, turn 11/30, ", 0), 0u) << relative.out;

    // The game's files beside the save, but broken: said as for --game-data,
    // and no folder further up is tried.
    folder_.write("PANZER/DAT/game007.scn", std::vector<std::uint8_t>(20, 1));
    const runOutcome broken = run({"restore", first});
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(broken.err, "pgsave: " + folder_.at("PANZER") + ": " + joinPath(dat, "game007.scn") +
                              ": scenario definition is 20 bytes, shorter than 34\n");
    // The save still holds the healed units. Its backup from the first run was there to restore,
    // so the broken game files stopped the run before the save was written.
    EXPECT_FALSE(folder_.read("PANZER/GAME.SV1") == playerSave_);
}

// The search climbs the folder the save really lies in: a doubled
// separator or a "." is no step up, and a linked folder leads to its target.
TEST_F(pgsaveGameDataTest, theSearchBesideTheSaveClimbsTheFolderItReallyLiesIn) {
    carriesData_ = false;
    // From X the search takes in X, SAVES and PANZER, and PANZER is the last folder it tries. A
    // spelling that cost an extra step would therefore miss the game's DAT.
    std::filesystem::create_directories(testing::nativePath(folder_.at("PANZER/SAVES/X")));
    folder_.write("PANZER/SAVES/X/GAME.SV1", playerSave_);
    const std::string x = folder_.at("PANZER/SAVES/X");
    std::vector<std::string> spellings = {x + "/GAME.SV1", x + "//GAME.SV1", x + "/./GAME.SV1", x + "/.//./GAME.SV1"};
#ifndef _WIN32
    // LINK lies directly in the scratch folder, so climbing by name would never pass PANZER; only
    // the link's target leads there. Creating links on Windows commonly needs a special right, so
    // the case is left out there.
    std::filesystem::create_directory_symlink(testing::nativePath(x), testing::nativePath(folder_.at("LINK")));
    spellings.push_back(folder_.at("LINK/GAME.SV1"));
#endif
    for (const std::string& save : spellings) {
        SCOPED_TRACE(save);
        const runOutcome info = run({"info", save});
        EXPECT_EQ(info.status, 0) << info.err;
        EXPECT_EQ(info.err.rfind("pgsave: using the game's files in ", 0), 0u) << info.err;
        EXPECT_EQ(info.out.rfind("Scenario 1, turn 11/30, ", 0), 0u) << info.out;
    }
}

// --game-data wins over the game beside the save, and a pgsave that carries
// game data keeps to it: both refuse this save, which only the files beside
// it accept.
TEST_F(pgsaveGameDataTest, givenOrBuiltInGameDataWinsOverTheGameBesideTheSave) {
    folder_.write("PANZER/GAME.SV1", playerSave_);
    const std::string save = folder_.at("PANZER/GAME.SV1");
    // The same limit as the built-in set, unlike the 30 in PANZER/DAT, so a refusal shows that the
    // files beside the save were not used.
    const memoryFileSet other = testing::makeGameFiles({.turnLimit = 12});
    std::filesystem::create_directories(testing::nativePath(folder_.at("OTHER/DAT")));
    for (const std::string& path : gameFilePaths()) {
        const auto bytes = other.read(path);
        folder_.write("OTHER/DAT/" + path.substr(path.find('/') + 1), {bytes->begin(), bytes->end()});
    }
    const std::string refused = "pgsave: " + save + ": invalid turn counter: 20 remaining (scenario limit 12)\n";

    carriesData_ = false;
    const runOutcome given = run({"--game-data", folder_.at("OTHER"), "info", save});
    EXPECT_EQ(given.status, 1);
    EXPECT_EQ(given.err, refused);

    carriesData_ = true;
    // Otherwise the hint would follow the refusal and the exact comparison would fail.
    standIn_ = false;
    const runOutcome builtIn = run({"info", save});
    EXPECT_EQ(builtIn.status, 1);
    EXPECT_EQ(builtIn.err, refused);
}

// A folder that cannot be used gives status 2, where a refused save gives 1. No backup exists, so
// if restore looked at the save first, its message would be about the missing backup instead.
TEST_F(pgsaveGameDataTest, aBadGameFolderEndsTheRunBeforeAnySaveIsTouched) {
    folder_.write("PANZER/DAT/game007.scn", std::vector<std::uint8_t>(20, 1));
    const std::string save = folder_.at("GAME.SV1");
    struct folderCase {
        std::string folder;
        std::string fault;
    };
    const std::vector<folderCase> cases = {
        {folder_.at("nowhere"), folder_.at("nowhere") + " does not exist"},
        {save, save + " is not a folder"},
        {folder_.at("PANZER"), joinPath(joinPath(folder_.at("PANZER"), "DAT"), "game007.scn") +
                                   ": scenario definition is 20 bytes, shorter than 34"},
    };
    for (const folderCase& test : cases) {
        for (const std::string action : {"info", "heal-10", "restore"}) {
            const runOutcome outcome = run({"--game-data", test.folder, action, save});
            EXPECT_EQ(outcome.status, 2) << action;
            EXPECT_EQ(outcome.out, "");
            // The folder is named as it was given and then again within the fault, so for a
            // missing one its path appears twice.
            EXPECT_EQ(outcome.err, "pgsave: " + test.folder + ": " + test.fault + "\n") << action;
        }
    }
    EXPECT_EQ(folder_.read("GAME.SV1"), playerSave_);
    EXPECT_FALSE(folder_.exists("GAME.SV1.bak"));
}

TEST_F(pgsaveGameDataTest, restorePutsTheOriginalBackAndKeepsTheBackup) {
    const std::string save = folder_.at("GAME.SV1");
    const std::string gameData = "--game-data=" + folder_.at("PANZER");
    ASSERT_EQ(run({gameData, "heal-10", save}).status, 0);
    // The second edit must leave the first backup alone. Were it replaced, GAME.SV1.bak would hold
    // the healed save and the comparison with playerSave_ below would fail.
    ASSERT_EQ(run({gameData, "reset-turn", save}).status, 0);

    // GAME.SV2 has neither a save nor a backup. Its failure sets the status to 1, but the save
    // before it is restored all the same.
    const runOutcome restored = run({gameData, "restore", save, folder_.at("GAME.SV2")});
    EXPECT_EQ(restored.status, 1);
    EXPECT_EQ(restored.out, save + ": Restored from GAME.SV1.bak.\n");
    EXPECT_EQ(restored.err.rfind("pgsave: " + folder_.at("GAME.SV2") + ": cannot read the backup: ", 0), 0u)
        << restored.err;
    EXPECT_EQ(folder_.read("GAME.SV1"), playerSave_);
    EXPECT_EQ(folder_.read("GAME.SV1.bak"), playerSave_);

    const runOutcome again = run({gameData, "restore", save});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, save + ": Already the same as GAME.SV1.bak; nothing written.\n");

    // The backup is checked with the data in use: the stand-in set refuses it.
    const runOutcome standIn = run({"restore", save});
    EXPECT_EQ(standIn.status, 1);
    EXPECT_EQ(standIn.err.rfind("pgsave: " + save +
                                    ": the backup is not a valid save: invalid turn counter: 20 remaining "
                                    "(scenario limit 12)\n",
                                0),
              0u)
        << standIn.err;
    // Restoring must leave no extra file behind, and the failed GAME.SV2 must not have been
    // created.
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"GAME.SV1", "GAME.SV1.bak", "PANZER"}));
}

// make-editor checks the folder, then the editor it copies, and writes
// nothing when either fails. (Making an editor from a real one is tested in
// tests/release/, with the released editor.)
TEST_F(pgsaveGameDataTest, makeEditorChecksTheFolderAndTheTemplateBeforeWriting) {
    folder_.write("notes.txt", {'h', 'i'});
    const std::string output = folder_.at("made.exe");
    struct makeCase {
        std::vector<std::string> args;
        int status;
        std::string err;  // its beginning
    };
    // A bad game folder gives status 2, a bad template 1. The second case has no --from and so
    // falls back on the missing vorlitane.exe; its expected text stops before the reason.
    // --version with --from reads the same kind of file and refuses it alike.
    const std::vector<makeCase> cases = {
        {{"make-editor", folder_.at("nowhere"), output},
         2,
         "pgsave: " + folder_.at("nowhere") + ": " + folder_.at("nowhere") + " does not exist\n"},
        {{"make-editor", folder_.at("PANZER"), output}, 1, "pgsave: " + folder_.at("vorlitane.exe") + ": "},
        {{"make-editor", folder_.at("PANZER"), output, "--from", folder_.at("notes.txt")},
         1,
         "pgsave: " + folder_.at("notes.txt") + ": not a Windows program: no MZ header\n"},
        {{"--version", "--from", folder_.at("notes.txt")},
         1,
         "pgsave: " + folder_.at("notes.txt") + ": not a Windows program: no MZ header\n"},
    };
    for (const makeCase& test : cases) {
        const runOutcome outcome = run(test.args);
        EXPECT_EQ(outcome.status, test.status) << test.err;
        EXPECT_EQ(outcome.err.rfind(test.err, 0), 0u) << outcome.err;
    }
    // made.exe is not in the list: no failed case may leave a partly written editor.
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"GAME.SV1", "PANZER", "notes.txt"}));
}

// These are refused on the arguments alone, so names such as "a" and "c.exe" need not exist. An
// option without a value and one with an empty value count as the same mistake, a blank output
// name counts as none, and a repeated --game-data is an error rather than the last one winning.
TEST_F(pgsaveGameDataTest, optionsThatDoNotFitTheCommandAreUsageErrors) {
    const std::string save = folder_.at("GAME.SV1");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"info", save, "--game-data"}, "--game-data needs a folder"},
        {{"--game-data=", "info", save}, "--game-data needs a folder"},
        {{"--game-data", "a", "--game-data", "b", "info", save}, "--game-data given twice"},
        {{"--from", "x.exe", "info", save}, "--from applies to make-editor and --version only"},
        {{"--game-data", "a", "make-editor", "b", "c.exe"},
         "make-editor takes the game folder as its first argument, not --game-data"},
        {{"make-editor", "a"}, "make-editor takes a game folder and the editor to write"},
        {{"make-editor", "a", ""}, "make-editor needs a name for the editor to write"},
        {{"make-editor", "a", " "}, "make-editor needs a name for the editor to write"},
        {{"--version", "--game-data", "a"}, "--game-data does not apply to --version"},
        {{"restore"}, "restore needs at least one saved game"},
    };
    for (const auto& [args, message] : cases) {
        const runOutcome outcome = run(args);
        EXPECT_EQ(outcome.status, 2) << message;
        EXPECT_EQ(outcome.err, "pgsave: " + message + "; try 'pgsave --help'\n");
    }
    EXPECT_EQ(folder_.read("GAME.SV1"), playerSave_);
}

}  // namespace
}  // namespace vorlitane
