#include "window/file_dialog.h"

#include <gtest/gtest.h>

#include <cwchar>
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

// What the dialog's end means: a path, a cancel (no extended error), or a
// failure with the extended error's code.
TEST(chooseSaveFileTest, tellsAChoiceACancelAndAFailureApart) {
    static DWORD code = 0;
    const fileDialogCalls chosen{[](LPOPENFILENAMEW record) -> BOOL {
                                     std::wcscpy(record->lpstrFile, L"C:\\PG\\GAME.SV1");
                                     return TRUE;
                                 },
                                 []() -> DWORD { return 0; }};
    const fileDialogCalls ended{[](LPOPENFILENAMEW) -> BOOL { return FALSE; }, []() -> DWORD { return code; }};

    const fileChoice picked = chooseSaveFile(nullptr, chosen);
    EXPECT_EQ(picked.result, fileChoice::outcome::chosen);
    EXPECT_EQ(picked.path, "C:\\PG\\GAME.SV1");

    code = 0;
    EXPECT_EQ(chooseSaveFile(nullptr, ended).result, fileChoice::outcome::cancelled);
    for (const DWORD failure : {DWORD{0xFFFF}, DWORD{0x3003}, DWORD{0x3002}}) {
        code = failure;
        const fileChoice failed = chooseSaveFile(nullptr, ended);
        EXPECT_EQ(failed.result, fileChoice::outcome::failed);
        EXPECT_EQ(failed.dialogError, failure);
        EXPECT_EQ(fileSelectionFailedText(failed.dialogError),
                  "File selection failed (Windows error " + std::to_string(failure) + ").");
    }
}

}  // namespace
}  // namespace vorlitane
