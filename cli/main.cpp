// pgsave: the editor's edits for the command line, over the same core and
// the same built-in game data as the window.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "base/printable.h"
#include "cli/run_pgsave.h"
#include "exe/editor_exe.h"
#include "exe/make_editor.h"
#include "platform/file_system.h"
#include "savegame/builtin_files.h"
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
        // A file system error names the file as given.
        err << "pgsave: " << printableName(failure.what()) << '\n' << std::flush;
    } catch (...) {
        err << "pgsave: unexpected failure\n" << std::flush;
    }
    return exitSaveFailed;
}

}  // namespace
}  // namespace vorlitane

#ifdef _WIN32
#include <windows.h>

#include "base/text.h"
#include "cli/windows_console.h"
#else
#include <unistd.h>

#include <csignal>
#endif

namespace {

// Where this program lies, so that make-editor finds the editor beside it.
std::string programPath([[maybe_unused]] const char* argument0) {
#ifdef _WIN32
    std::wstring path(32768, L'\0');
    const auto length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return vorlitane::fromUtf16(std::wstring_view(path.data(), length));
#else
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
        return argument0 == nullptr ? std::string() : std::string(argument0);
    }
    path.resize(static_cast<std::size_t>(length));
    return path;
#endif
}

vorlitane::pgsaveSetup setup(const char* argument0) {
    const auto& area = vorlitane::builtinDataArea();
    return vorlitane::pgsaveSetup{
        vorlitane::systemFileSystem(),
        vorlitane::builtinGameData(),
        area && area->origin() == vorlitane::dataOrigin::standIn,
        area ? vorlitane::describeGameData(*area) : "none usable (" + area.err().text() + ")",
        vorlitane::joinPath(vorlitane::folderOf(programPath(argument0)), vorlitane::downloadedEditorName),
        vorlitane::builtinCarriesGameData(),
    };
}

}  // namespace

#ifdef _WIN32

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
            return vorlitane::runPgsave(args, out, err, setup(nullptr));
        },
        err);
}

#else

int main(int argc, char** argv) {
    // A reader that went away (pgsave ... | head -1) must not end the batch
    // half-way: the failed write shows in the stream, and the edits go on.
    std::signal(SIGPIPE, SIG_IGN);
    return vorlitane::runGuarded(
        [&] {
            const std::vector<std::string> args(argv + 1, argv + argc);
            return vorlitane::runPgsave(args, std::cout, std::cerr, setup(argc > 0 ? argv[0] : nullptr));
        },
        std::cerr);
}

#endif
