#include <windows.h>

#include "savegame/builtin_files.h"

namespace vorlitane {

// The data area is a resource so that it stays out of the compiler's sight
// and make-editor can find it through the .exe's resource directory.
std::span<const std::uint8_t> builtinDataAreaBytes() {
    HMODULE program = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(dataAreaResourceId), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (found == nullptr) {
        return {};
    }
    const DWORD size = SizeofResource(program, found);
    HGLOBAL loaded = LoadResource(program, found);
    const void* bytes = loaded == nullptr ? nullptr : LockResource(loaded);
    if (bytes == nullptr) {
        return {};
    }
    return {static_cast<const std::uint8_t*>(bytes), size};
}

}  // namespace vorlitane
