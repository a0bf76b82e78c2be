#pragma once

#include <cstdio>
#include <cstdlib>

namespace vorlitane::fuzzing {

// A broken property is a finding: libFuzzer saves the input that led here.
inline void require(bool condition, const char* property) {
    if (!condition) {
        std::fprintf(stderr, "property violated: %s\n", property);
        std::abort();
    }
}

}  // namespace vorlitane::fuzzing
