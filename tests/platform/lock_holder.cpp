// Holds the folder lock of the real file system for a test in another
// process: lock_holder FOLDER SIGNALS locks FOLDER, creates SIGNALS/locked,
// lets the lock go once SIGNALS/release exists and creates SIGNALS/released,
// and ends once SIGNALS/exit exists. A test may also kill it while it holds
// the lock. Any step that waits more than a minute ends it with status 2.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/path.h"
#include "platform/file_system.h"
#include "support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;

bool waitFor(const std::string& path) {
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (!std::filesystem::exists(vorlitane::testing::nativePath(path))) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

void create(const std::string& path) { std::ofstream(vorlitane::testing::nativePath(path)) << "1"; }

int run(const std::string& folder, const std::string& signals) {
    auto& files = vorlitane::systemFileSystem();
    auto lock = files.lockFolder(folder, 0ms);
    if (!lock) {
        return 1;
    }
    create(vorlitane::joinPath(signals, "locked"));
    if (!waitFor(vorlitane::joinPath(signals, "release"))) {
        return 2;
    }
    static_cast<void>(files.close(*lock));
    create(vorlitane::joinPath(signals, "released"));
    return waitFor(vorlitane::joinPath(signals, "exit")) ? 0 : 2;
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

#include "base/text.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        return 3;
    }
    return run(vorlitane::fromUtf16(std::wstring_view(argv[1])), vorlitane::fromUtf16(std::wstring_view(argv[2])));
}
#else
int main(int argc, char** argv) { return argc == 3 ? run(argv[1], argv[2]) : 3; }
#endif
