#include "first_run/first_run_window.h"

// <windows.h> must come before <commdlg.h> and <shlobj.h>.
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cwchar>
#include <optional>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "gui/bound_function.h"
#include "gui/common_dialog.h"
#include "gui/message_box.h"
#include "gui/windows_error.h"

namespace vorlitane {

namespace {

constexpr std::size_t pathBufferLength = 32768;

std::wstring wide(const std::string& text) { return toUtf16<wchar_t>(text); }

int box(const std::string& text, UINT style) { return showMessageBox(nullptr, text, style); }

// The COM functions the folder picker needs, found by name.
struct comBinding {
    HRESULT(WINAPI* initialize)(void*, DWORD) = nullptr;
    HRESULT(WINAPI* createInstance)(REFCLSID, IUnknown*, DWORD, REFIID, void**) = nullptr;
    void(WINAPI* freeMemory)(void*) = nullptr;
    DWORD failure = 0;            // the system error of a library or function not found
    HRESULT startFailure = S_OK;  // CoInitializeEx's, when it failed

    bool bound() const { return initialize != nullptr && createInstance != nullptr && freeMemory != nullptr; }
};

comBinding bindCom() {
    comBinding binding;
    // A known DLL, taken from the system folder only; never freed.
    HMODULE module = LoadLibraryW(comLibrary);
    if (module != nullptr) {
        binding.initialize = asFunction<decltype(binding.initialize)>(GetProcAddress(module, "CoInitializeEx"));
        binding.createInstance =
            asFunction<decltype(binding.createInstance)>(GetProcAddress(module, "CoCreateInstance"));
        binding.freeMemory = asFunction<decltype(binding.freeMemory)>(GetProcAddress(module, "CoTaskMemFree"));
    }
    if (!binding.bound()) {
        binding.failure = GetLastError();
    }
    return binding;
}

// Releases a COM object at the end of its scope.
template <class object>
struct released {
    object* pointer = nullptr;
    ~released() {
        if (pointer != nullptr) {
            pointer->Release();
        }
    }
};

// Starts the program at `path` in its own folder and returns without
// waiting for it.
result<void> startDetached(const std::string& path) {
    std::wstring program = wide(path);
    std::wstring commandLine = L"\"" + program + L"\"";
    const std::wstring folder = wide(folderOf(path));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Not the first run's error mode: the editor shows the system's box for a
    // drive without a disk, as any program does.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE,
                        nullptr, folder.c_str(), &startup, &process)) {
        const DWORD failure = GetLastError();
        return error("start " + path + ": " + windowsErrorText(systemWindowsError(failure)));
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return success();
}

class win32FirstRunScreen final : public firstRunScreen {
public:
    bool askYesNo(const std::string& text) override { return box(text, MB_YESNO | MB_ICONQUESTION) == IDYES; }
    void infoBox(const std::string& text) override { box(text, MB_OK | MB_ICONINFORMATION); }
    void errorBox(const std::string& text) override { box(text, MB_OK | MB_ICONERROR); }

    // The system's folder picker (the file dialog in folder mode), where a
    // path can be typed or pasted as well as clicked.
    fileChoice chooseFolder(const std::string& prompt) override {
        if (!com_) {
            com_ = bindCom();
            if (com_->bound()) {
                const HRESULT started = com_->initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
                if (FAILED(started)) {
                    com_->startFailure = started;
                }
            }
        }
        if (!com_->bound()) {
            return fileChoice::failed(systemWindowsError(com_->failure));
        }
        if (FAILED(com_->startFailure)) {
            return fileChoice::failed(hresultWindowsError(static_cast<std::uint32_t>(com_->startFailure)));
        }
        released<IFileOpenDialog> dialog;
        HRESULT outcome = com_->createInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                               reinterpret_cast<void**>(&dialog.pointer));
        if (FAILED(outcome)) {
            return fileChoice::failed(hresultWindowsError(static_cast<std::uint32_t>(outcome)));
        }
        FILEOPENDIALOGOPTIONS options = 0;
        dialog.pointer->GetOptions(&options);
        dialog.pointer->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
        const std::wstring title = wide(prompt);
        dialog.pointer->SetTitle(title.c_str());
        outcome = dialog.pointer->Show(nullptr);
        if (outcome == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
            return fileChoice::cancelled();
        }
        released<IShellItem> item;
        if (FAILED(outcome) || FAILED(outcome = dialog.pointer->GetResult(&item.pointer))) {
            return fileChoice::failed(hresultWindowsError(static_cast<std::uint32_t>(outcome)));
        }
        wchar_t* path = nullptr;
        if (FAILED(outcome = item.pointer->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
            return fileChoice::failed(hresultWindowsError(static_cast<std::uint32_t>(outcome)));
        }
        const std::string chosen = fromUtf16UpToNul(path, std::wcslen(path));
        com_->freeMemory(path);
        return fileChoice::chosen(chosen);
    }

    fileChoice chooseEditorFile(const std::string& suggestedName, const std::string& folder) override {
        if (!save_) {
            save_ = bindSaveDialog(commonDialogLibrary);
        }
        if (!save_->bound()) {
            return fileChoice::failed(systemWindowsError(save_->failure));
        }
        std::vector<wchar_t> file(pathBufferLength, L'\0');
        const std::wstring suggested = wide(suggestedName);
        std::copy(suggested.begin(), suggested.end(), file.begin());
        static constexpr wchar_t filter[] = L"Programs (*.exe)\0*.exe\0";
        const std::wstring title = L"Save your editor";
        const std::wstring initialFolder = wide(folder);
        OPENFILENAMEW record{};
        record.lStructSize = sizeof record;
        record.lpstrFilter = filter;
        record.nFilterIndex = 1;
        record.lpstrFile = file.data();
        record.nMaxFile = static_cast<DWORD>(file.size());
        record.lpstrTitle = title.c_str();
        record.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
        record.lpstrDefExt = L"exe";
        record.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
        if (save_->getSaveFileName(&record) != 0) {
            return fileChoice::chosen(fromUtf16UpToNul(file.data(), file.size()));
        }
        const DWORD code = save_->extendedError();
        return code == 0 ? fileChoice::cancelled() : fileChoice::failed(windowsError::commonDialog(code));
    }

    result<void> startProgram(const std::string& path) override { return startDetached(path); }

private:
    std::optional<comBinding> com_;
    std::optional<saveDialogBinding> save_;
};

// A folder of the user's that the shell knows by its CSIDL number, found
// by name in shell32 as the dialogs are; empty when it has none.
std::string shellFolder(int csidl) {
    using getFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    static const getFolderPath find = [] {
        HMODULE module = LoadLibraryW(L"shell32.dll");
        return module != nullptr ? asFunction<getFolderPath>(GetProcAddress(module, "SHGetFolderPathW")) : nullptr;
    }();
    std::vector<wchar_t> path(MAX_PATH + 1, L'\0');
    if (find == nullptr || FAILED(find(nullptr, csidl, nullptr, 0, path.data()))) {
        return {};
    }
    return fromUtf16UpToNul(path.data(), path.size());
}

// The temporary folder in its long form, as this program's own path is
// given: a user name over eight letters is shortened in %TEMP%.
std::string temporaryFolder() {
    std::vector<wchar_t> path(pathBufferLength, L'\0');
    const DWORD length = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
    if (length == 0 || length >= path.size()) {
        return {};
    }
    std::vector<wchar_t> full(pathBufferLength, L'\0');
    const DWORD fullLength = GetLongPathNameW(path.data(), full.data(), static_cast<DWORD>(full.size()));
    if (fullLength == 0 || fullLength >= full.size()) {
        return fromUtf16UpToNul(path.data(), length);
    }
    return fromUtf16UpToNul(full.data(), fullLength);
}

}  // namespace

userFolders systemUserFolders() {
    return userFolders{temporaryFolder(), shellFolder(CSIDL_PERSONAL), shellFolder(CSIDL_DESKTOPDIRECTORY)};
}

std::string ownProgramPath() {
    std::vector<wchar_t> path(pathBufferLength, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return fromUtf16UpToNul(path.data(), length);
}

firstRunEnd runFirstRunWindow() {
    // An empty CD drive or card reader is then a failed read that the search
    // skips, not a system box asking to insert a disk.
    SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS);
    win32FirstRunScreen screen;
    const std::vector<drive> drives = systemDrives();
    return runFirstRun(screen, ownProgramPath(), systemUserFolders(), drives, systemFileSystem());
}

}  // namespace vorlitane
