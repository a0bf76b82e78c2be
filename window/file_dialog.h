#pragma once

// <windows.h> must come before <commdlg.h>.
#include <windows.h>

#include <commdlg.h>

#include <string>
#include <vector>

#include "window/editor_commands.h"

namespace vorlitane {

// The record for one file-open dialog, with the buffers it points into. Made
// anew for every dialog, so the file-name box always starts empty.
class openFileRequest {
public:
    explicit openFileRequest(HWND owner);
    openFileRequest(const openFileRequest&) = delete;
    openFileRequest& operator=(const openFileRequest&) = delete;

    OPENFILENAMEW& record() { return record_; }
    const OPENFILENAMEW& record() const { return record_; }
    // The buffer's content up to its first NUL.
    std::string chosenPath() const;

private:
    std::vector<wchar_t> fileName_;
    std::wstring filter_;
    std::wstring title_;
    OPENFILENAMEW record_;
};

// The dialog's two calls, replaceable so that tests can make it fail: wine
// gives no extended error code for a dialog that could not be made.
struct fileDialogCalls {
    BOOL(WINAPI* show)(LPOPENFILENAMEW) = GetOpenFileNameW;
    DWORD(WINAPI* extendedError)() = CommDlgExtendedError;
};

// Shows the file-open dialog owned by `owner` and says what came of it.
fileChoice chooseSaveFile(HWND owner, const fileDialogCalls& calls = {});

}  // namespace vorlitane
