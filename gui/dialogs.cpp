/*
 * Wraps the full text of a Windows failure in one sentence for the player.
 */
#include "gui/dialogs.h"

namespace vorlitane {

std::string fileSelectionFailedText(const windowsError& failure) {
    return "File selection failed (" + windowsErrorText(failure) + ").";
}

}  // namespace vorlitane
