#pragma once

#include <string>
#include <vector>

// The drives of this machine, where the first run looks for the game's CD
// and an installed game; one implementation for Windows, one for the rest.
namespace vorlitane {

// What kind of disk a drive letter stands for, as far as looking for the
// game goes: CDs and DVDs, fixed disks, and everything else (network shares,
// floppies, memory cards), which is never searched.
enum class driveKind { other, fixed, optical };

struct drive {
    std::string root;  // "D:\"
    driveKind kind = driveKind::other;
};

// The drive letters of this machine, in letter order. Asking costs no disk
// access: an empty CD drive is listed like a full one. On systems without
// drive letters, the root folder as one fixed drive.
std::vector<drive> systemDrives();

}  // namespace vorlitane
