/*
 * Checks how the result of the Windows open-file dialog becomes a file choice, without ever
 * showing a dialog. chooseSaveFile calls the dialog through the function pointers in a
 * commonDialogBinding, so the tests put functions of their own there. Those pointers carry no
 * context, which is why the functions take their orders from static variables that must be set
 * before each call. bindCommonDialog is run against real system libraries, and openFileRequest is
 * examined field by field and then read back as the dialog would leave it.
 */
#include "window/file_dialog.h"

#include <cderr.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "base/text.h"

namespace vorlitane {
namespace {

// Stand-ins for the two common-dialog functions: what the dialog should do,
// and what it was given.
struct fakeDialog {
    bool called = false;
    HWND owner = nullptr;
    const wchar_t* choose = nullptr;  // typed into the record's buffer; nullptr: no file chosen
    // Read when no file was chosen: 0 then means the user cancelled, anything else that the dialog
    // failed.
    DWORD extendedError = 0;
};
fakeDialog fake;

BOOL WINAPI fakeGetOpenFileName(OPENFILENAMEW* record) {
    fake.called = true;
    fake.owner = record->hwndOwner;
    if (fake.choose == nullptr) {
        return FALSE;
    }
    // copy() writes at most nMaxFile characters and adds no nul, so the path ends properly only in
    // a buffer that was zeroed beforehand.
    std::wstring(fake.choose).copy(record->lpstrFile, record->nMaxFile);
    return TRUE;
}

DWORD WINAPI fakeExtendedError() { return fake.extendedError; }

TEST(chooseSaveFileTest, turnsWhatTheDialogGaveIntoAChoice) {
    struct dialogCase {
        const char* name;
        bool bound;
        const wchar_t* choose;
        DWORD extendedError;
        DWORD bindFailure;
        fileChoice::outcome outcome;
        std::string path;
        windowsError::kind from;
        std::uint32_t code;
        bool dialogShown;
    };
    using kind = windowsError::kind;
    // A failure code has two sources: the dialog's extended error, marked commonDialog, or the
    // error kept from binding, marked system. A chosen file and a cancel both leave the code at 0.
    const dialogCase cases[] = {
        {"chosen", true, L"Z:\\saves\\GAME.SV1", 0, 0, fileChoice::outcome::chosen, "Z:\\saves\\GAME.SV1", kind::system,
         0, true},
        {"cancelled", true, nullptr, 0, 0, fileChoice::outcome::cancelled, "", kind::system, 0, true},
        {"dialog failed", true, nullptr, FNERR_INVALIDFILENAME, 0, fileChoice::outcome::failed, "", kind::commonDialog,
         FNERR_INVALIDFILENAME, true},
        {"library missing", false, nullptr, 0, ERROR_MOD_NOT_FOUND, fileChoice::outcome::failed, "", kind::system,
         ERROR_MOD_NOT_FOUND, false},
    };
    // No window is needed, as the fake only records the handle to show that it was passed on.
    const HWND owner = reinterpret_cast<HWND>(0x5678);
    for (const dialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning the whole struct also resets called and owner, so nothing recorded in the case
        // before can satisfy the checks below.
        fake = {.choose = c.choose, .extendedError = c.extendedError};
        commonDialogBinding binding{.failure = c.bindFailure};
        if (c.bound) {
            binding.getOpenFileName = fakeGetOpenFileName;
            binding.extendedError = fakeExtendedError;
        }
        const fileChoice choice = chooseSaveFile(binding, owner);
        EXPECT_EQ(choice.result, c.outcome);
        EXPECT_EQ(choice.path, c.path);
        EXPECT_EQ(choice.failure.from, c.from);
        EXPECT_EQ(choice.failure.code, c.code);
        EXPECT_EQ(fake.called, c.dialogShown);
        // With nothing bound the fake must not be reached, so its owner stays null.
        EXPECT_EQ(fake.owner, c.dialogShown ? owner : nullptr);
    }
}

TEST(bindCommonDialogTest, findsBothFunctionsByNameOrSaysWhatWasMissing) {
    struct bindCase {
        const wchar_t* library;
        bool bound;
        DWORD failure;
    };
    const bindCase cases[] = {
        {L"comdlg32.dll", true, 0},
        {L"vorlitane-no-such-library.dll", false, ERROR_MOD_NOT_FOUND},
        // A system library without the dialog functions.
        {L"version.dll", false, ERROR_PROC_NOT_FOUND},
    };
    for (const bindCase& c : cases) {
        SCOPED_TRACE(fromUtf16(std::wstring_view(c.library)));
        const commonDialogBinding binding = bindCommonDialog(c.library);
        EXPECT_EQ(binding.bound(), c.bound);
        EXPECT_EQ(binding.failure, c.failure);
    }
    // GetModuleHandleW does not load anything; it finds the library only if it is still in the
    // process. Were it unloaded after binding, the bound pointers would lead nowhere.
    HMODULE comdlg32 = GetModuleHandleW(L"comdlg32.dll");
    ASSERT_NE(comdlg32, nullptr);
    const commonDialogBinding binding = bindCommonDialog(L"comdlg32.dll");
    // Compared as the one function type that any other converts to silently.
    using anyFunction = void (*)();
    EXPECT_EQ(reinterpret_cast<anyFunction>(binding.getOpenFileName),
              reinterpret_cast<anyFunction>(GetProcAddress(comdlg32, "GetOpenFileNameW")));
    EXPECT_EQ(reinterpret_cast<anyFunction>(binding.extendedError),
              reinterpret_cast<anyFunction>(GetProcAddress(comdlg32, "CommDlgExtendedError")));
}

TEST(openFileRequestTest, fillsTheRecordForOneSavedGame) {
    const HWND owner = reinterpret_cast<HWND>(0x1234);
    openFileRequest request(owner);
    const OPENFILENAMEW& record = request.record();

    // The size of OPENFILENAMEW in a 64-bit build.
    EXPECT_EQ(record.lStructSize, 152u);
    EXPECT_EQ(record.hwndOwner, owner);
    EXPECT_EQ(record.hInstance, nullptr);
    // The filter holds nuls between its parts, so it is compared by length and not as a C string.
    // The parts with their nuls take 23 + 9 + 16 + 4 characters, and one more nul ends the list:
    // 53.
    const std::wstring filter(record.lpstrFilter, 53);
    EXPECT_EQ(filter, std::wstring(L"Saved games (GAME.SV*)\0GAME.SV*\0All files (*.*)\0*.*\0\0", 53));
    EXPECT_EQ(record.lpstrCustomFilter, nullptr);
    EXPECT_EQ(record.nMaxCustFilter, 0u);
    // Filters are counted from 1, so this is the saved-games pair.
    EXPECT_EQ(record.nFilterIndex, 1u);
    ASSERT_NE(record.lpstrFile, nullptr);
    EXPECT_EQ(record.nMaxFile, 32768u);
    // The dialog takes its first file name from this buffer, so it must start empty. ASSERT stops
    // at the first bad character instead of reporting up to 32768 of them.
    for (DWORD i = 0; i < record.nMaxFile; ++i) {
        ASSERT_EQ(record.lpstrFile[i], L'\0') << i;
    }
    EXPECT_EQ(record.lpstrFileTitle, nullptr);
    EXPECT_EQ(record.nMaxFileTitle, 0u);
    EXPECT_EQ(record.lpstrInitialDir, nullptr);
    EXPECT_EQ(std::wstring(record.lpstrTitle), L"Select a Panzer General saved game");
    // The sum of the four flags named in the next check: 0x80000 + 0x1000 + 0x800 + 0x8.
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
    // The U with umlaut becomes the two bytes C3 9C in UTF-8. The literal is split after them
    // because the "b" of "bung" would be read as another hex digit.
    EXPECT_EQ(request.chosenPath(),
              "C:\\Spiele\\\xc3\x9c"
              "bung\\GAME.SV1");
}

TEST(openFileRequestTest, takesAPathThatFillsTheWholeBuffer) {
    openFileRequest request(nullptr);
    // No nul is left anywhere, so the reading has to stop at the buffer's length of 32768.
    std::fill_n(request.record().lpstrFile, 32768, L'a');
    EXPECT_EQ(request.chosenPath(), std::string(32768, 'a'));
}

// What the dialog's end means: a path, a cancel (no extended error), or a
// failure with the extended error's code.
TEST(chooseSaveFileTest, tellsAChoiceACancelAndAFailureApart) {
    // Static, because a lambda that becomes a plain function pointer cannot capture; the loop
    // below changes it between calls.
    static DWORD code = 0;
    commonDialogBinding chosen;
    chosen.getOpenFileName = [](LPOPENFILENAMEW record) -> BOOL {
        std::wcscpy(record->lpstrFile, L"C:\\PG\\GAME.SV1");
        return TRUE;
    };
    chosen.extendedError = []() -> DWORD { return 0; };
    commonDialogBinding ended;
    ended.getOpenFileName = [](LPOPENFILENAMEW) -> BOOL { return FALSE; };
    ended.extendedError = []() -> DWORD { return code; };

    const fileChoice picked = chooseSaveFile(chosen, nullptr);
    EXPECT_EQ(picked.result, fileChoice::outcome::chosen);
    EXPECT_EQ(picked.path, "C:\\PG\\GAME.SV1");

    code = 0;
    EXPECT_EQ(chooseSaveFile(ended, nullptr).result, fileChoice::outcome::cancelled);
    // Each nonzero code must come through unchanged and marked as the dialog's own.
    for (const DWORD failure : {DWORD{0xFFFF}, DWORD{0x3003}, DWORD{0x3002}}) {
        code = failure;
        const fileChoice failed = chooseSaveFile(ended, nullptr);
        EXPECT_EQ(failed.result, fileChoice::outcome::failed);
        EXPECT_EQ(failed.failure.from, windowsError::kind::commonDialog);
        EXPECT_EQ(failed.failure.code, failure);
        // Only the start is compared; it is what sets these messages apart from those that give a
        // Windows error.
        EXPECT_EQ(fileSelectionFailedText(failed.failure).rfind("File selection failed (file dialog error 0x", 0), 0u);
    }
}

}  // namespace
}  // namespace vorlitane
