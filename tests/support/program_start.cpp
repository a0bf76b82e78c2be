/*
 * Launches a child process through posix_spawn with its output redirected to files, and returns
 * without waiting, so the caller has to reap it.
 */
#include "support/program_start.h"

#ifndef _WIN32

#include <fcntl.h>
#include <spawn.h>

#include <gtest/gtest.h>

extern char** environ;

namespace vorlitane::testing {

pid_t startProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputPath,
                   const std::string& errorPath) {
    // posix_spawn wants mutable char pointers ended by a null; `argv` owns the strings and must
    // stay unchanged once their addresses are taken.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    // `program` is used as a path, with no search through PATH, and the child inherits this
    // process's environment.
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return 0;
    }
    return child;
}

}  // namespace vorlitane::testing

#endif
