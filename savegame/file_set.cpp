/*
 * Keeps whole files in a map from path to bytes and lends out views of them.
 */
#include "savegame/file_set.h"

#include <utility>

namespace vorlitane {

void memoryFileSet::put(std::string path, std::vector<std::uint8_t> bytes) {
    files_.insert_or_assign(std::move(path), std::move(bytes));
}

void memoryFileSet::erase(const std::string& path) { files_.erase(path); }

result<std::span<const std::uint8_t>> memoryFileSet::read(std::string_view path) const {
    const auto found = files_.find(path);
    if (found == files_.end()) {
        return missingBuiltinFile(path);
    }
    // The span points into the map's own vector, so it holds only until that path is replaced or
    // erased.
    return std::span<const std::uint8_t>(found->second);
}

error missingBuiltinFile(std::string_view path) {
    return error("built-in file not found: " + std::string(path), errorCode::notFound);
}

}  // namespace vorlitane
