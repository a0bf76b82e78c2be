/*
 * Fixes how paths are split, joined and tidied as plain strings, with no file system involved.
 * Some expectations depend on the platform, because a backslash separates folders on Windows but
 * is an ordinary character in a name elsewhere.
 */
#include <gtest/gtest.h>

#include "base/path.h"

namespace vorlitane {
namespace {

TEST(Path, LastElementFollowsEitherSeparator) {
    EXPECT_EQ(lastPathElement("C:\\Games\\PG\\GAME.SV1"), "GAME.SV1");
    EXPECT_EQ(lastPathElement("/home/p/pg/pbm.sv0"), "pbm.sv0");
    EXPECT_EQ(lastPathElement("saves\\sub/GAME.SV2"), "GAME.SV2");
    EXPECT_EQ(lastPathElement("GAME.SV3"), "GAME.SV3");
    // A path that ends in a separator has an empty last element; the folder's name is not returned
    // in its place.
    EXPECT_EQ(lastPathElement("folder/"), "");
}

TEST(Path, FolderOfAPath) {
    EXPECT_EQ(folderOf("GAME.SV1"), ".");
    EXPECT_EQ(folderOf("/GAME.SV1"), "/");
    EXPECT_EQ(folderOf("/home/p/GAME.SV1"), "/home/p");
#ifdef _WIN32
    // The root keeps its separator, since C: alone would be a drive-relative path.
    EXPECT_EQ(folderOf("C:\\GAME.SV1"), "C:\\");
    EXPECT_EQ(folderOf("C:\\Games\\GAME.SV1"), "C:\\Games");
    EXPECT_EQ(folderOf("C:/Games/GAME.SV1"), "C:/Games");
    EXPECT_EQ(joinPath("C:\\Games", "x.tmp"), "C:\\Games\\x.tmp");
#else
    // Here the backslash belongs to the file name, so only the slash ends the folder.
    EXPECT_EQ(folderOf("/home/odd\\name.sv1"), "/home");
    EXPECT_EQ(joinPath("/home/p", "x.tmp"), "/home/p/x.tmp");
#endif
    EXPECT_EQ(joinPath("/", "x.tmp"), "/x.tmp");
}

TEST(Path, WithoutEmptyStepsIsOneSpellingOfTheSameName) {
    // Only empty and single-dot steps go: a double-dot step stays, as does a name like .X. Two
    // leading separators survive, so three shrink to two.
    const struct {
        const char* path;
        const char* clean;
    } cases[] = {
        {"SAVES/X//", "SAVES/X"},
        {"SAVES/X/.", "SAVES/X"},
        {"SAVES/./X", "SAVES/X"},
        {"./SAVES//./X/", "SAVES/X"},
        {"SAVES/.X/..", "SAVES/.X/.."},
        {".", "."},
        {"./", "."},
        {"", "."},
        {"/", "/"},
        {"/./", "/"},
        {"///home", "//home"},
        {"/home//p", "/home/p"},
#ifdef _WIN32
        {"C:\\", "C:\\"},
        {"C:\\.\\", "C:\\"},
        {"C:\\Games\\\\PG\\.", "C:\\Games\\PG"},
        {"\\\\server\\share\\\\PG", "\\\\server\\share\\PG"},
#else
        {"odd\\.\\name", "odd\\.\\name"},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withoutEmptySteps(c.path), c.clean) << c.path;
    }
}

TEST(Path, DriveRelativeIsADriveLetterAndAColonWithoutASeparator) {
    EXPECT_TRUE(isDriveRelative("C:GAME.SV0"));
    EXPECT_TRUE(isDriveRelative("z:saves\\GAME.SV0"));
    EXPECT_TRUE(isDriveRelative("C:"));
    EXPECT_FALSE(isDriveRelative("C:\\GAME.SV0"));
    EXPECT_FALSE(isDriveRelative("C:/GAME.SV0"));
    EXPECT_FALSE(isDriveRelative("GAME.SV0"));
    // A colon in second place is not enough; the character before it must be a letter.
    EXPECT_FALSE(isDriveRelative("1:GAME.SV0"));
    EXPECT_FALSE(isDriveRelative("\\\\server\\share\\GAME.SV0"));
}

TEST(Path, TrimAndUpperCase) {
    EXPECT_EQ(trimWhiteSpace("   "), "");
    EXPECT_EQ(trimWhiteSpace("\t GAME.SV1 \r\n"), "GAME.SV1");
    // The two bytes of the UTF-8 letter must pass through unchanged, as only ASCII letters are
    // raised.
    EXPECT_EQ(upperCaseAscii("pbm.Sv0-\xC3\xBC"), "PBM.SV0-\xC3\xBC");
}

}  // namespace
}  // namespace vorlitane
