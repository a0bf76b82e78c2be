#pragma once

#include <windows.h>

namespace vorlitane {

// GetProcAddress's result as the function it names. The detour through
// void (*)() is the one cast between function types that GCC accepts silently.
template <typename function>
function asFunction(FARPROC found) {
    return reinterpret_cast<function>(reinterpret_cast<void (*)()>(found));
}

}  // namespace vorlitane
