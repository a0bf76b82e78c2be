/*
 * Gives the same single entry on every call, without asking the system.
 */
#include "platform/drives.h"

namespace vorlitane {

std::vector<drive> systemDrives() { return {{"/", driveKind::fixed}}; }

}  // namespace vorlitane
