#pragma once

#ifndef _WIN32

#include <sys/types.h>

#include <string>
#include <vector>

namespace vorlitane::testing {

// Starts `program` with `args`, its standard output and error written to the
// two files (truncated first); the process id, or 0 after a test failure when
// it could not start. POSIX only.
pid_t startProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputPath,
                   const std::string& errorPath);

}  // namespace vorlitane::testing

#endif
