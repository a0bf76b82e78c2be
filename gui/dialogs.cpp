#include "gui/dialogs.h"

namespace vorlitane {

std::string fileSelectionFailedText(std::uint32_t dialogError) {
    return "File selection failed (Windows error " + std::to_string(dialogError) + ").";
}

}  // namespace vorlitane
