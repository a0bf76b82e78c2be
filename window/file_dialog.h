#pragma once

// The editor's Open dialog for a save: the record the common dialog fills,
// and fileDialog, which binds the dialog's library by name the first time a
// save is chosen (tests name a library that fails to bind).

// <windows.h> must come before <commdlg.h>.
#include <windows.h>

#include <commdlg.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/common_dialog.h"
#include "gui/dialogs.h"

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
