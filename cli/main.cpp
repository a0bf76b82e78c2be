// pgsave: the editor's edits for the command line, over the same core and
// the same built-in game data as the window.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run_pgsave.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"

namespace vorlitane {
namespace {

// No exception leaves the program: what escapes becomes an error line and
// exit status 1, as any failed save.
template <class Run>
int runGuarded(Run run, std::ostream& err) noexcept {
    try {
        return run();
    } catch (const std::bad_alloc&) {
        err << "pgsave: out of memory\n" << std::flush;
    } catch (const std::exception& failure) {
        err << "pgsave: " << failure.what() << '\n' << std::flush;
    } catch (...) {
        err << "pgsave: unexpected failure\n" << std::flush;
    }
    return exitSaveFailed;
}

}  // namespace
}  // namespace vorlitane

#ifdef _WIN32

#include "base/text.h"
#include "cli/windows_console.h"

// The wide command line, so that file names outside the ANSI code page
// survive.
int wmain(int argc, wchar_t** argv) {
    vorlitane::consoleStream out(vorlitane::consoleStream::standardOutput);
    vorlitane::consoleStream err(vorlitane::consoleStream::standardError);
    return vorlitane::runGuarded(
        [&] {
            std::vector<std::string> args;
            for (int i = 1; i < argc; ++i) {
                args.push_back(vorlitane::fromUtf16(std::wstring_view(argv[i])));
            }
            return vorlitane::runPgsave(args, out, err, vorlitane::systemFileSystem(), vorlitane::builtinGameData());
        },
        err);
}

#else

int main(int argc, char** argv) {
    return vorlitane::runGuarded(
        [&] {
            const std::vector<std::string> args(argv + 1, argv + argc);
            return vorlitane::runPgsave(args, std::cout, std::cerr, vorlitane::systemFileSystem(),
                                        vorlitane::builtinGameData());
        },
        std::cerr);
}

#endif
