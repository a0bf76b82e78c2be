/*
 * Fills an OPENFILENAMEW record together with the buffers it points into, passes it to the common
 * dialog and turns the outcome into a fileChoice: a path, a cancel or an error. fileDialog binds
 * the library on its first choice and keeps that outcome, so a failed bind is reported again later
 * without another attempt.
 */
#include "window/file_dialog.h"

#include "base/text.h"
#include "window/window_layout.h"

namespace vorlitane {

#ifdef _WIN64
// The full record, reserved fields included, as 64-bit Windows lays it out.
static_assert(sizeof(OPENFILENAMEW) == 152, "OPENFILENAMEW must have its full 64-bit size");
#endif

// The buffers are members declared before record_, so they are ready when the body stores their
// addresses. Resizing or reassigning one afterwards would leave the record pointing at freed
// memory.
openFileRequest::openFileRequest(HWND owner)
    : fileName_(fileDialogBufferLength, L'\0'),
      filter_(fileDialogFilter, fileDialogFilter + fileDialogFilterLength),
      title_(toUtf16<wchar_t>(fileDialogTitle)),
      record_{} {
    record_.lStructSize = sizeof(OPENFILENAMEW);
    record_.hwndOwner = owner;
    record_.lpstrFilter = filter_.c_str();
    record_.nFilterIndex = 1;
    record_.lpstrFile = fileName_.data();
    record_.nMaxFile = static_cast<DWORD>(fileName_.size());
    record_.lpstrTitle = title_.c_str();
    record_.Flags = fileDialogFlags;
}

std::string openFileRequest::chosenPath() const { return fromUtf16UpToNul(fileName_.data(), fileName_.size()); }

fileChoice chooseSaveFile(const commonDialogBinding& binding, HWND owner) {
    if (!binding.bound()) {
        return fileChoice::failed(systemWindowsError(binding.failure));
    }
    openFileRequest request(owner);
    if (binding.getOpenFileName(&request.record()) != 0) {
        return fileChoice::chosen(request.chosenPath());
    }
    // A zero return covers both a cancel and a failure; only the extended error, 0 for a cancel,
    // tells them apart.
    const DWORD code = binding.extendedError();
    return code == 0 ? fileChoice::cancelled() : fileChoice::failed(windowsError::commonDialog(code));
}

fileChoice fileDialog::choose(HWND owner) {
    if (!binding_) {
        binding_ = bindCommonDialog(library_.c_str());
    }
    return chooseSaveFile(*binding_, owner);
}

fileDialog& systemFileDialog() {
    static fileDialog dialog;
    return dialog;
}

}  // namespace vorlitane
