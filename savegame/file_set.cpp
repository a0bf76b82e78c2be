#include "savegame/file_set.h"

#include <utility>

#include "savegame/embedded_files.h"

namespace vorlitane {

namespace {

// The arrays that the build generated from the data folder; 39 entries, so a
// plain scan is all the lookup needs.
class builtinFileSet final : public fileSet {
public:
    result<std::span<const std::uint8_t>> read(std::string_view path) const override {
        for (std::size_t i = 0; i < embedded::fileCount; ++i) {
            const embedded::embeddedFile& file = embedded::files[i];
            if (path == file.path) {
                return std::span<const std::uint8_t>(file.bytes, file.size);
            }
        }
        return missingBuiltinFile(path);
    }
};

}  // namespace

const fileSet& builtinFiles() {
    static const builtinFileSet files;
    return files;
}

void memoryFileSet::put(std::string path, std::vector<std::uint8_t> bytes) {
    files_.insert_or_assign(std::move(path), std::move(bytes));
}

void memoryFileSet::erase(const std::string& path) { files_.erase(path); }

result<std::span<const std::uint8_t>> memoryFileSet::read(std::string_view path) const {
    const auto found = files_.find(path);
    if (found == files_.end()) {
        return missingBuiltinFile(path);
    }
    return std::span<const std::uint8_t>(found->second);
}

error missingBuiltinFile(std::string_view path) {
    return error("built-in file not found: " + std::string(path), errorCode::notFound);
}

}  // namespace vorlitane
