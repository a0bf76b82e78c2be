// pgsave: the editor's edits for the command line, over the same core and
// the same built-in game data as the window.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run_pgsave.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"

#ifdef _WIN32

#include "base/text.h"
#include "cli/windows_console.h"

// The wide command line, so that file names outside the ANSI code page
// survive.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(vorlitane::fromUtf16(std::wstring_view(argv[i])));
    }
    vorlitane::consoleStream out(vorlitane::consoleStream::standardOutput);
    vorlitane::consoleStream err(vorlitane::consoleStream::standardError);
    return vorlitane::runPgsave(args, out, err, vorlitane::systemFileSystem(), vorlitane::builtinGameData());
}

#else

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return vorlitane::runPgsave(args, std::cout, std::cerr, vorlitane::systemFileSystem(),
                                vorlitane::builtinGameData());
}

#endif
