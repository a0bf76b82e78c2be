#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/drives.h"

namespace vorlitane {

// Every letter is asked for its type rather than taken from
// GetLogicalDrives, which wine answers with 0 until its mount manager runs.
// Neither touches the disk.
std::vector<drive> systemDrives() {
    std::vector<drive> drives;
    for (int index = 0; index < 26; ++index) {
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + index), L':', L'\\', L'\0'};
        driveKind kind = driveKind::other;
        switch (GetDriveTypeW(root)) {
        case DRIVE_UNKNOWN:
        case DRIVE_NO_ROOT_DIR:
            continue;  // no such drive
        case DRIVE_FIXED:
            kind = driveKind::fixed;
            break;
        case DRIVE_CDROM:
            kind = driveKind::optical;
            break;
        default:
            break;
        }
        drives.push_back({std::string{static_cast<char>('A' + index), ':', '\\'}, kind});
    }
    return drives;
}

}  // namespace vorlitane
