#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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
    std::string path;               // when chosen
    std::uint32_t dialogError = 0;  // when failed: the dialog's extended error code, or a COM or system error code

    static fileChoice chosen(std::string path) { return {outcome::chosen, std::move(path), 0}; }
    static fileChoice cancelled() { return {}; }
    static fileChoice failed(std::uint32_t code) { return {outcome::failed, {}, code}; }
};

// "File selection failed (Windows error %d)."
std::string fileSelectionFailedText(std::uint32_t dialogError);

}  // namespace vorlitane
