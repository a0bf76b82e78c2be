/*
 * Fills a fake file system with a generated game, and wraps a file system so that tests can make
 * chosen paths fail and see which were touched. The path operations here first go through check,
 * which counts the call and looks for a matching refusal. Only without one does the call reach the
 * wrapped file system, so a refused operation changes nothing there.
 */
#include "first_run_support.h"

#include <algorithm>

#include "base/path.h"
#include "savegame/game_folder.h"
#include "support/save_builder.h"

namespace vorlitane::testing {

namespace {

// Plain text match without regard to ASCII letter case, not by path element: "d:/dat" matches
// "D:/DAT/x" but also "D:/DATA/x". Slash and backslash stay different.
bool startsWith(const std::string& text, const std::string& prefix) {
    return upperCaseAscii(text).rfind(upperCaseAscii(prefix), 0) == 0;
}

}  // namespace

std::vector<std::string> forwardSlashes(std::vector<std::string> paths) {
    for (std::string& path : paths) {
        std::replace(path.begin(), path.end(), '\\', '/');
    }
    return paths;
}

void putGame(fakeFileSystem& files, const std::string& dat) {
    // Built on the first call and shared by later ones, which only copy from it.
    static const memoryFileSet game = makeGameFiles({.primarySlots = 17, .secondarySlots = 3, .turnLimit = 21});
    for (const std::string& path : gameFilePaths()) {
        const auto bytes = game.read(path);
        files.putFile(dat + "/" + std::string(lastPathElement(path)), {bytes->begin(), bytes->end()});
    }
}

// Sums over every counted path that matches, refused calls included, since check counts before it
// refuses.
int watchedFileSystem::callsUnder(const std::string& prefix) const {
    int count = 0;
    for (const auto& [path, calls] : calls_) {
        if (startsWith(path, prefix)) {
            count += calls;
        }
    }
    return count;
}

// The result points into the refusal maps, so callers copy the error out at once; null means go
// ahead. General refusals come before those for new files.
const error* watchedFileSystem::check(const std::string& path, bool newFile) {
    ++calls_[path];
    for (const auto& [prefix, failure] : refused_) {
        if (startsWith(path, prefix)) {
            return &failure;
        }
    }
    if (newFile) {
        for (const auto& [prefix, failure] : refusedNew_) {
            if (startsWith(path, prefix)) {
                return &failure;
            }
        }
    }
    return nullptr;
}

result<fileContents> watchedFileSystem::readFileUpTo(const std::string& path, std::uint64_t largest) {
    if (const error* failure = check(path)) {
        return *failure;
    }
    return real_.readFileUpTo(path, largest);
}

result<fileInfo> watchedFileSystem::readInfo(const std::string& path) {
    if (const error* failure = check(path)) {
        return *failure;
    }
    return real_.readInfo(path);
}

result<std::string> watchedFileSystem::followLinks(const std::string& path) {
    if (const error* failure = check(path)) {
        return *failure;
    }
    return real_.followLinks(path);
}

result<fileHandle> watchedFileSystem::lockFolder(const std::string& folder, std::chrono::milliseconds wait) {
    if (const error* failure = check(folder)) {
        return *failure;
    }
    return real_.lockFolder(folder, wait);
}

result<fileHandle> watchedFileSystem::createExclusive(const std::string& path, std::uint32_t mode) {
    if (const error* failure = check(path, true)) {
        return *failure;
    }
    return real_.createExclusive(path, mode);
}

result<temporaryFile> watchedFileSystem::createTemporary(const std::string& folder, const std::string& prefix,
                                                         const std::string& suffix) {
    // The final name is not known yet, so the call is counted and matched under the folder joined
    // with the name's prefix.
    if (const error* failure = check(joinPath(folder, prefix), true)) {
        return *failure;
    }
    return real_.createTemporary(folder, prefix, suffix);
}

result<void> watchedFileSystem::rename(const std::string& from, const std::string& to) {
    // Only the target is checked, as a new file; the source is neither counted nor refused.
    if (const error* failure = check(to, true)) {
        return *failure;
    }
    return real_.rename(from, to);
}

result<void> watchedFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    if (const error* failure = check(to, true)) {
        return *failure;
    }
    return real_.renameNoReplace(from, to);
}

result<void> watchedFileSystem::remove(const std::string& path) {
    if (const error* failure = check(path)) {
        return *failure;
    }
    // Looked up only here, so creating and reading under the same prefix still work.
    for (const auto& [prefix, failure] : refusedRemoval_) {
        if (startsWith(path, prefix)) {
            return failure;
        }
    }
    return real_.remove(path);
}

result<std::vector<folderEntry>> watchedFileSystem::listFolder(const std::string& folder) {
    // Counted before the check, so a refused listing counts too.
    ++listings_;
    if (const error* failure = check(folder)) {
        return *failure;
    }
    return real_.listFolder(folder);
}

}  // namespace vorlitane::testing
