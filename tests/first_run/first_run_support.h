#pragma once

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "support/fake_file_system.h"

namespace vorlitane::testing {

// `paths` with every backslash made a slash: Windows joins paths with a
// backslash, the tests write them with slashes.
std::vector<std::string> forwardSlashes(std::vector<std::string> paths);

// A game's files, as valid as the editor needs them, in the folder `dat`.
void putGame(fakeFileSystem& files, const std::string& dat);

// Another file system, seen through: counts the folders listed, and fails
// every operation on a path that starts with a refused prefix (a drive that
// is not ready, a folder that takes no new file).
class watchedFileSystem final : public fileSystem {
public:
    explicit watchedFileSystem(fileSystem& real) : real_(real) {}

    void refuse(std::string prefix, error failure) { refused_.insert_or_assign(std::move(prefix), std::move(failure)); }
    // Only new files under `prefix` fail.
    void refuseNewFiles(std::string prefix, error failure) {
        refusedNew_.insert_or_assign(std::move(prefix), std::move(failure));
    }
    // Only removals under `prefix` fail, as in a folder that takes new files
    // but lets none be deleted.
    void refuseRemoval(std::string prefix, error failure) {
        refusedRemoval_.insert_or_assign(std::move(prefix), std::move(failure));
    }
    int listings() const { return listings_; }
    int callsUnder(const std::string& prefix) const;

    result<fileContents> readFileUpTo(const std::string& path, std::uint64_t largest) override;
    result<fileInfo> readInfo(const std::string& path) override;
    result<std::string> followLinks(const std::string& path) override;
    result<fileHandle> lockFolder(const std::string& folder, std::chrono::milliseconds wait) override;
    result<fileHandle> createExclusive(const std::string& path, std::uint32_t mode) override;
    result<temporaryFile> createTemporary(const std::string& folder, const std::string& prefix,
                                          const std::string& suffix) override;
    result<void> setOwner(fileHandle file, std::uint32_t owner, std::uint32_t group) override {
        return real_.setOwner(file, owner, group);
    }
    result<void> setMode(fileHandle file, std::uint32_t mode) override { return real_.setMode(file, mode); }
    result<void> write(fileHandle file, std::span<const std::uint8_t> bytes) override {
        return real_.write(file, bytes);
    }
    result<void> flush(fileHandle file) override { return real_.flush(file); }
    result<void> close(fileHandle file) override { return real_.close(file); }
    result<void> rename(const std::string& from, const std::string& to) override;
    result<void> renameNoReplace(const std::string& from, const std::string& to) override;
    result<void> remove(const std::string& path) override;
    result<std::vector<folderEntry>> listFolder(const std::string& folder) override;
    result<void> flushFolder(const std::string& folder) override { return real_.flushFolder(folder); }

private:
    // The refusal for `path`, noting the call.
    const error* check(const std::string& path, bool newFile = false);

    fileSystem& real_;
    std::map<std::string, error> refused_;
    std::map<std::string, error> refusedNew_;
    std::map<std::string, error> refusedRemoval_;
    std::map<std::string, int> calls_;
    int listings_ = 0;
};

}  // namespace vorlitane::testing
