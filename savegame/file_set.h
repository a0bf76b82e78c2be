#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// Where the game data comes from, as the rest of the program sees it: a
// read-only set of whole files looked up by path, whether compiled into the
// program, carried in an editor's data area or read from a game folder.
namespace vorlitane {

// A read-only set of whole files looked up by path ("PANZEQUP.EQP",
// "scenarios/GAME001.SCN").
class fileSet {
public:
    virtual ~fileSet() = default;
    virtual result<std::span<const std::uint8_t>> read(std::string_view path) const = 0;
};

// The game files compiled into the program.
const fileSet& builtinFiles();

// A file set held in memory, for tests that need other game data.
class memoryFileSet final : public fileSet {
public:
    void put(std::string path, std::vector<std::uint8_t> bytes);
    void erase(const std::string& path);
    result<std::span<const std::uint8_t>> read(std::string_view path) const override;

private:
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> files_;
};

// The error for a path that is not in a file set.
error missingBuiltinFile(std::string_view path);

}  // namespace vorlitane
