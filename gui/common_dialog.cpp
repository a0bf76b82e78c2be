#include "gui/common_dialog.h"

#include "gui/bound_function.h"

namespace vorlitane {

namespace {

struct dialogFunctions {
    FARPROC dialog = nullptr;
    FARPROC extendedError = nullptr;
    DWORD failure = 0;
};

// Loads `library` and looks up `dialogName` and CommDlgExtendedError in it;
// the error code of the first that is not found otherwise.
dialogFunctions findDialogFunctions(const wchar_t* library, const char* dialogName) {
    // comdlg32.dll is a known DLL: Windows takes it from the system folder,
    // never from beside the program. Never freed: it stays for the life of
    // the process, as an imported one would.
    HMODULE module = LoadLibraryW(library);
    if (module == nullptr) {
        return {.failure = GetLastError()};
    }
    dialogFunctions found;
    found.dialog = GetProcAddress(module, dialogName);
    if (found.dialog == nullptr) {
        return {.failure = GetLastError()};
    }
    found.extendedError = GetProcAddress(module, "CommDlgExtendedError");
    if (found.extendedError == nullptr) {
        return {.failure = GetLastError()};
    }
    return found;
}

}  // namespace

commonDialogBinding bindCommonDialog(const wchar_t* library) {
    const dialogFunctions found = findDialogFunctions(library, "GetOpenFileNameW");
    commonDialogBinding binding;
    binding.getOpenFileName = asFunction<decltype(binding.getOpenFileName)>(found.dialog);
    binding.extendedError = asFunction<decltype(binding.extendedError)>(found.extendedError);
    binding.failure = found.failure;
    return binding;
}

saveDialogBinding bindSaveDialog(const wchar_t* library) {
    const dialogFunctions found = findDialogFunctions(library, "GetSaveFileNameW");
    saveDialogBinding binding;
    binding.getSaveFileName = asFunction<decltype(binding.getSaveFileName)>(found.dialog);
    binding.extendedError = asFunction<decltype(binding.extendedError)>(found.extendedError);
    binding.failure = found.failure;
    return binding;
}

}  // namespace vorlitane
