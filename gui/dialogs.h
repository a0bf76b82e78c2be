#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "gui/windows_error.h"

// What the dialogs of both Windows front ends (the editor window and the
// first run) have in common, free of Windows so that the decisions built on
// it are tested anywhere: what a file or folder dialog gave back, how its
// failure reads, and the caption of every message box.
namespace vorlitane {

inline constexpr std::string_view messageBoxCaption = "Vorlitane - Panzer General";

// What a file or folder dialog gave back.
struct fileChoice {
    enum class outcome { chosen, cancelled, failed };

    outcome result = outcome::cancelled;
    std::string path;      // when chosen
    windowsError failure;  // when failed: why, as Windows told it

    static fileChoice chosen(std::string path) { return {outcome::chosen, std::move(path), {}}; }
    static fileChoice cancelled() { return {}; }
    static fileChoice failed(windowsError failure) { return {outcome::failed, {}, std::move(failure)}; }
};

// "File selection failed (Windows error 5: Access is denied)."
std::string fileSelectionFailedText(const windowsError& failure);

}  // namespace vorlitane
