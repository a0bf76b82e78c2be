#pragma once

// <windows.h> must come before <commdlg.h>.
#include <windows.h>

#include <commdlg.h>

#include <optional>
#include <string>
#include <utility>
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

inline constexpr const wchar_t* commonDialogLibrary = L"comdlg32.dll";

// GetOpenFileNameW and CommDlgExtendedError as found by name, or the system's
// error code (GetLastError) of the library or function that was not found.
struct commonDialogBinding {
    BOOL(WINAPI* getOpenFileName)(OPENFILENAMEW*) = nullptr;
    DWORD(WINAPI* extendedError)() = nullptr;
    DWORD failure = 0;

    bool bound() const { return getOpenFileName != nullptr && extendedError != nullptr; }
};

// Loads `library` and looks both functions up in it.
commonDialogBinding bindCommonDialog(const wchar_t* library);

// Shows the file-open dialog owned by `owner` through `binding` and says what
// came of it; an unbound dialog fails with the binding's error code.
fileChoice chooseSaveFile(const commonDialogBinding& binding, HWND owner);

// The file-open dialog, bound the first time it is shown: starting the
// program then loads neither comdlg32.dll nor the libraries it pulls in.
class fileDialog {
public:
    explicit fileDialog(std::wstring library = commonDialogLibrary) : library_(std::move(library)) {}

    fileChoice choose(HWND owner);

private:
    std::wstring library_;
    std::optional<commonDialogBinding> binding_;  // the first attempt's outcome, kept
};

// The program's dialog, over comdlg32.dll.
fileDialog& systemFileDialog();

}  // namespace vorlitane
