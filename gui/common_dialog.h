#pragma once

// <windows.h> must come before <commdlg.h>.
#include <windows.h>

#include <commdlg.h>

// The common file dialogs of both Windows front ends, bound by name the first
// time one is shown: starting the program then loads neither comdlg32.dll nor
// the libraries it pulls in, and its import table names none of them.
namespace vorlitane {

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

// GetSaveFileNameW and CommDlgExtendedError, the same way.
struct saveDialogBinding {
    BOOL(WINAPI* getSaveFileName)(OPENFILENAMEW*) = nullptr;
    DWORD(WINAPI* extendedError)() = nullptr;
    DWORD failure = 0;

    bool bound() const { return getSaveFileName != nullptr && extendedError != nullptr; }
};

saveDialogBinding bindSaveDialog(const wchar_t* library);

}  // namespace vorlitane
