#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/file_system.h"

namespace vorlitane {

// The paths of the files a fileSystem has open, so that errors of the handle
// operations (write, flush, close) can name the file. The program runs on one
// thread, so the table needs no lock.
class openFileNames {
public:
    void remember(fileHandle file, std::string path) { names_[file.value] = std::move(path); }
    void forget(fileHandle file) { names_.erase(file.value); }
    // Empty for a handle it does not know.
    std::string nameOf(fileHandle file) const {
        const auto found = names_.find(file.value);
        return found == names_.end() ? std::string() : found->second;
    }

private:
    std::unordered_map<std::intptr_t, std::string> names_;
};

}  // namespace vorlitane
