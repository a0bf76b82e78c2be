#pragma once

#include <windows.h>

// Functions of a system library found by name at their first use instead of
// through the import table, so that a library only a dialog needs is loaded
// when that dialog first shows, not at every start of the program.
namespace vorlitane {

// GetProcAddress's result as the function it names. The detour through
// void (*)() is the one cast between function types that GCC accepts silently.
template <typename function>
function asFunction(FARPROC found) {
    return reinterpret_cast<function>(reinterpret_cast<void (*)()>(found));
}

}  // namespace vorlitane
