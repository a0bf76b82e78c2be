#include "window/file_dialog.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlitane {
namespace {

TEST(openFileRequestTest, fillsTheRecordForOneSavedGame) {
    const HWND owner = reinterpret_cast<HWND>(0x1234);
    openFileRequest request(owner);
    const OPENFILENAMEW& record = request.record();

    EXPECT_EQ(record.lStructSize, 152u);
    EXPECT_EQ(record.hwndOwner, owner);
    EXPECT_EQ(record.hInstance, nullptr);
    const std::wstring filter(record.lpstrFilter, 53);
    EXPECT_EQ(filter, std::wstring(L"Saved games (GAME.SV*)\0GAME.SV*\0All files (*.*)\0*.*\0\0", 53));
    EXPECT_EQ(record.lpstrCustomFilter, nullptr);
    EXPECT_EQ(record.nMaxCustFilter, 0u);
    EXPECT_EQ(record.nFilterIndex, 1u);
    ASSERT_NE(record.lpstrFile, nullptr);
    EXPECT_EQ(record.nMaxFile, 32768u);
    for (DWORD i = 0; i < record.nMaxFile; ++i) {
        ASSERT_EQ(record.lpstrFile[i], L'\0') << i;
    }
    EXPECT_EQ(record.lpstrFileTitle, nullptr);
    EXPECT_EQ(record.nMaxFileTitle, 0u);
    EXPECT_EQ(record.lpstrInitialDir, nullptr);
    EXPECT_EQ(std::wstring(record.lpstrTitle), L"Select a Panzer General saved game");
    EXPECT_EQ(record.Flags, 0x81808u);
    EXPECT_EQ(record.Flags, static_cast<DWORD>(OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR));
    EXPECT_EQ(record.nFileOffset, 0);
    EXPECT_EQ(record.nFileExtension, 0);
    EXPECT_EQ(record.lpstrDefExt, nullptr);
    EXPECT_EQ(record.lCustData, 0);
    EXPECT_EQ(record.lpfnHook, nullptr);
    EXPECT_EQ(record.lpTemplateName, nullptr);
    EXPECT_EQ(record.pvReserved, nullptr);
    EXPECT_EQ(record.dwReserved, 0u);
    EXPECT_EQ(record.FlagsEx, 0u);
}

TEST(openFileRequestTest, readsThePathUpToTheFirstNul) {
    openFileRequest request(nullptr);
    const std::wstring chosen = L"C:\\Spiele\\\u00dcbung\\GAME.SV1";
    std::copy(chosen.begin(), chosen.end(), request.record().lpstrFile);
    // What a dialog might leave behind the path is not read.
    request.record().lpstrFile[chosen.size() + 1] = L'X';
    EXPECT_EQ(request.chosenPath(),
              "C:\\Spiele\\\xc3\x9c"
              "bung\\GAME.SV1");
}

TEST(openFileRequestTest, takesAPathThatFillsTheWholeBuffer) {
    openFileRequest request(nullptr);
    std::fill_n(request.record().lpstrFile, 32768, L'a');
    EXPECT_EQ(request.chosenPath(), std::string(32768, 'a'));
}

}  // namespace
}  // namespace vorlitane
