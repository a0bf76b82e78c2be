#include "first_run/game_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "first_run_support.h"
#include "savegame/game_folder.h"

namespace vorlitane {
namespace {

using testing::fakeFileSystem;
using testing::forwardSlashes;
using testing::putGame;
using testing::watchedFileSystem;

const std::vector<drive> usualDrives{
    {"A:/", driveKind::other}, {"C:/", driveKind::fixed}, {"D:/", driveKind::optical}, {"N:/", driveKind::other}};
const std::string downloadedEditor = "C:/Users/Player/Downloads/vorlitane/vorlitane.exe";

// Where players keep the game, one layout at a time: the game's DAT folder
// at `dat`, the editor at `editor`.
TEST(gameSearch, findsTheGameWherePlayersKeepIt) {
    struct layout {
        std::string dat;
        std::string editor;
        bool found;
    };
    const std::vector<layout> layouts{
        {"D:/DAT", downloadedEditor, true},                               // the CD
        {"D:/dat", downloadedEditor, true},                               // any letter case
        {"D:/PANZER/DAT", downloadedEditor, true},                        // a folder on the CD
        {"C:/PANZER/DAT", downloadedEditor, true},                        // installed from the CD
        {"C:/pg/Dat", downloadedEditor, true},                            //
        {"C:/Panzer General/DAT", downloadedEditor, true},                //
        {"C:/DAT", downloadedEditor, true},                               // a copied CD
        {"C:/Games/PANZERG/DAT", downloadedEditor, true},                 // a games folder
        {"C:/GOG Games/Panzer General/DAT", downloadedEditor, true},      //
        {"C:/Program Files (x86)/PANZER/DAT", downloadedEditor, true},    //
        {"C:/dosgames/panzer/dat", downloadedEditor, true},               //
        {"N:/Share/PANZER/DAT", "N:/Share/PANZER/vorlitane.exe", true},   // the editor in the game's folder
        {"N:/Share/PANZER/DAT", "N:/Share/PANZER/TOOLS/ed/x.exe", true},  // or below it
        {"C:/Users/Player/Downloads/DAT", downloadedEditor, true},        // a parent of the editor's folder
        // Shallow: no walk through a disk, and no drive but CDs and fixed disks.
        {"C:/Games/Strategy/PANZER/DAT", downloadedEditor, false},
        {"C:/Users/Player/PANZER/DAT", downloadedEditor, false},
        {"C:/Old/DAT", downloadedEditor, false},
        {"C:/Programs/PANZER/DAT", downloadedEditor, false},
        {"D:/Games/PANZER/DAT", downloadedEditor, false},  // games folders on fixed disks only
        {"N:/DAT", downloadedEditor, false},
        {"A:/DAT", downloadedEditor, false},
    };
    for (const layout& place : layouts) {
        fakeFileSystem files;
        files.putFile(place.editor, {'M', 'Z'});
        files.putFile("C:/Windows/notepad.exe", {'M', 'Z'});
        putGame(files, place.dat);
        const auto found = forwardSlashes(findGameFolders(usualDrives, place.editor, files));
        if (place.found) {
            EXPECT_EQ(found, std::vector<std::string>{place.dat}) << place.dat << " from " << place.editor;
        } else {
            EXPECT_TRUE(found.empty()) << place.dat << " found as " << (found.empty() ? "" : found.front());
        }
    }
}

// The CD first, then beside the editor, then the fixed disks; every copy once.
TEST(gameSearch, offersEveryCopyOnceInOrder) {
    fakeFileSystem files;
    const std::vector<drive> drives{
        {"C:/", driveKind::fixed}, {"E:/", driveKind::fixed}, {"F:/", driveKind::optical}, {"G:/", driveKind::optical}};
    putGame(files, "C:/PANZER/DAT");
    putGame(files, "E:/Tools/PG/DAT");
    putGame(files, "G:/DAT");
    putGame(files, "F:/DAT");
    putGame(files, "C:/Games/PANZER/DAT");
    const std::string editor = "E:/Tools/PG/vorlitane.exe";
    files.putFile(editor, {'M', 'Z'});
    EXPECT_EQ(
        forwardSlashes(findGameFolders(drives, editor, files)),
        (std::vector<std::string>{"F:/DAT", "G:/DAT", "E:/Tools/PG/DAT", "C:/PANZER/DAT", "C:/Games/PANZER/DAT"}));
}

// A copy whose files fail a check is not offered: making an editor from it
// would fail anyway.
TEST(gameSearch, passesOverACopyWithBadFiles) {
    fakeFileSystem files;
    putGame(files, "D:/DAT");
    files.putFile("D:/DAT/GAME038.SCN", {1, 2, 3});
    putGame(files, "C:/PANZER/DAT");
    files.putFile("C:/PANZER/DAT/GAME007.SCN", {});
    putGame(files, "C:/PG/DAT");
    EXPECT_EQ(forwardSlashes(findGameFolders(usualDrives, downloadedEditor, files)),
              std::vector<std::string>{"C:/PG/DAT"});
}

// An empty CD drive answers "not ready" (Windows shows no box for it once
// SEM_FAILCRITICALERRORS is set): it is asked once and skipped, and the rest
// of the search goes on.
TEST(gameSearch, skipsADriveThatIsNotReady) {
    fakeFileSystem fake;
    putGame(fake, "C:/PANZER/DAT");
    putGame(fake, "D:/DAT");  // what a drive that answers would show
    watchedFileSystem files(fake);
    files.refuse("D:", error("list D:/: The device is not ready"));
    EXPECT_EQ(forwardSlashes(findGameFolders(usualDrives, downloadedEditor, files)),
              std::vector<std::string>{"C:/PANZER/DAT"});
    EXPECT_EQ(files.callsUnder("D:"), 1);
}

// A full disk costs what an empty one does: a fixed number of folders are
// listed, whatever lies deeper.
TEST(gameSearch, listsAFixedNumberOfFoldersHoweverFullTheDisk) {
    const auto listings = [](int foldersPerLevel) {
        fakeFileSystem fake;
        for (int a = 0; a < foldersPerLevel; ++a) {
            for (int b = 0; b < foldersPerLevel; ++b) {
                fake.putFile("C:/F" + std::to_string(a) + "/G" + std::to_string(b) + "/DAT/x", {1});
                fake.putFile("C:/Games/F" + std::to_string(a) + "/G" + std::to_string(b) + "/x", {1});
            }
        }
        fake.putFile(downloadedEditor, {'M', 'Z'});
        watchedFileSystem files(fake);
        EXPECT_TRUE(findGameFolders(usualDrives, downloadedEditor, files).empty());
        return files.listings();
    };
    const int few = listings(2);
    EXPECT_EQ(listings(30), few);
    EXPECT_LE(few, 20);
}

TEST(gameSearch, parentFolderKeepsDriveRootsWhole) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"C:\\PANZER\\DAT", "C:\\PANZER"},
        {"C:\\PANZER", "C:\\"},
        {"C:\\PANZER\\", "C:\\"},
        {"C:\\", ""},
        {"C:/x/y", "C:/x"},
        {"C:/x", "C:/"},
        {"/home/p", "/home"},
        {"/home", "/"},
        {"/", ""},
        {"name", ""},
    };
    for (const auto& [folder, parent] : cases) {
        EXPECT_EQ(parentFolder(folder), parent) << folder;
    }
}

// A folder met twice, once spelled otherwise (with a separator at its end,
// from an editor path with a doubled separator, or in other letter case), is
// one place: searched once.
TEST(gameSearch, aFolderSpelledOtherwiseIsOnePlace) {
    const std::vector<drive> drives{{"D:/", driveKind::optical}};
    for (const std::string editor :
         {"D:/PANZER//vorlitane.exe", "D:\\PANZER\\\\vorlitane.exe", "d:/panzer/vorlitane.exe"}) {
        fakeFileSystem files;
        putGame(files, "D:/PANZER/DAT");
        files.putFile("D:/PANZER/vorlitane.exe", {'M', 'Z'});
        EXPECT_EQ(forwardSlashes(searchPlaces(drives, editor, files)), (std::vector<std::string>{"D:/", "D:/PANZER"}))
            << editor;
    }
}

// The game's folder reached twice, as the editor's own folder and from its
// parent: offered once.
TEST(gameSearch, aCopyReachedFromTwoPlacesIsOfferedOnce) {
    fakeFileSystem files;
    putGame(files, "C:/PANZER/DAT");
    const std::string editor = "C:/PANZER/DAT/vorlitane.exe";
    files.putFile(editor, {'M', 'Z'});
    EXPECT_EQ(forwardSlashes(findGameFolders(usualDrives, editor, files)), std::vector<std::string>{"C:/PANZER/DAT"});
}

}  // namespace
}  // namespace vorlitane
