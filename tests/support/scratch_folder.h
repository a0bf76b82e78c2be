#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorlitane::testing {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes. `name` may hold any Unicode (UTF-8). The checks
// on disk go through std::filesystem and standard streams, not through the
// code under test, so a path mangled on its way to the system shows up.
class scratchFolder {
public:
    explicit scratchFolder(const std::string& name = "saves");
    ~scratchFolder();
    scratchFolder(const scratchFolder&) = delete;
    scratchFolder& operator=(const scratchFolder&) = delete;

    // The folder's path, UTF-8.
    const std::string& path() const { return path_; }
    // A path inside the folder, UTF-8.
    std::string at(const std::string& name) const;

    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::uint8_t> read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // File names in the folder, sorted.
    std::vector<std::string> names() const;

private:
    std::filesystem::path root_;
    std::string path_;
};

std::filesystem::path nativePath(const std::string& utf8);
std::string utf8Of(const std::filesystem::path& path);
// The whole file at a UTF-8 path, read in one go; empty when it cannot be read.
std::vector<std::uint8_t> readWholeFile(const std::string& path);

}  // namespace vorlitane::testing
