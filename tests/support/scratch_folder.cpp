/*
 * Gives each test its own directory tree and plain file access within it. The constructor makes a
 * randomly named root with the requested folder inside; the file methods work in that folder,
 * while the destructor removes the whole root. Paths are kept as UTF-8 strings and pass through
 * nativePath on their way to the system.
 */
#include "support/scratch_folder.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "base/path.h"

namespace vorlitane::testing {

namespace stdfs = std::filesystem;

// The char8_t string makes the path constructor read the bytes as UTF-8; a plain char string would
// be taken in the system's narrow encoding on Windows.
stdfs::path nativePath(const std::string& utf8) { return stdfs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string utf8Of(const stdfs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

scratchFolder::scratchFolder(const std::string& name) {
    std::random_device device;
    root_ = stdfs::temp_directory_path() / ("vorlitane-test-" + std::to_string(device()) + std::to_string(device()));
    const stdfs::path folder = root_ / nativePath(name);
    stdfs::create_directories(folder);
    path_ = utf8Of(folder);
}

scratchFolder::~scratchFolder() {
    // Errors go into this code, since an exception leaving a destructor would end the program.
    std::error_code ignored;
    // Windows will not delete read-only files.
    for (const auto& entry : stdfs::recursive_directory_iterator(root_, ignored)) {
        stdfs::permissions(entry.path(), stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
    }
    stdfs::remove_all(root_, ignored);
}

std::string scratchFolder::at(const std::string& name) const { return joinPath(path_, name); }

void scratchFolder::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(nativePath(at(name)), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.good()) {
        throw std::runtime_error("test set-up could not write " + at(name));
    }
}

// Opening at the end lets tellg give the size, after which the position goes back to 0. An empty
// file and one that cannot be opened both return an empty vector.
std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    // One read: a stream iterator goes byte by byte, which sanitizer builds feel.
    std::ifstream in(nativePath(path), std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::vector<std::uint8_t> scratchFolder::read(const std::string& name) const { return readWholeFile(at(name)); }

bool scratchFolder::exists(const std::string& name) const { return stdfs::exists(nativePath(at(name))); }

std::vector<std::string> scratchFolder::names() const {
    std::vector<std::string> found;
    for (const auto& entry : stdfs::directory_iterator(nativePath(path_))) {
        found.push_back(utf8Of(entry.path().filename()));
    }
    // Directory iteration has no specified order, so sorting lets tests compare against a fixed
    // list.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace vorlitane::testing
