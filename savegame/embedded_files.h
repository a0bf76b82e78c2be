#pragma once

#include <cstddef>

// The table of game files that the build compiles into the program (generated
// from the data folder at build time).
namespace vorlitane::embedded {

struct embeddedFile {
    const char* path;  // "PANZEQUP.EQP", "scenarios/GAME001.SCN", ...
    const unsigned char* bytes;
    std::size_t size;
};

extern const embeddedFile files[];
extern const std::size_t fileCount;

}  // namespace vorlitane::embedded
