/*
 * Packs game files into one block of bytes and reads such a block back. The block holds a 64-byte
 * header, then a table with a 48-byte entry per file, then the file contents, each starting at a
 * multiple of 4. packDataArea and dataAreaFileSet::open share the layout constants and offsets, so
 * a change to one needs the same change in the other. open checks the whole structure before it
 * hands out a set; read and paths then only walk the entries it collected.
 */
#include "savegame/data_area.h"

#include <algorithm>
#include <cstring>

namespace vorlitane {

namespace {

// Exactly 16 bytes, which fill the header up to the first number at offset 16. After it come the
// bytes in use at 16, the file count at 20, the origin at 24, a zero at 28 and the digest from 32
// to 63.
constexpr std::string_view magic = "VORLITANE-DATA/1";
constexpr std::size_t headerSize = 64;
constexpr std::size_t entrySize = 48;
// The path takes the first 40 bytes of an entry; the offset and the size follow with 4 bytes each,
// which makes 48.
constexpr std::size_t pathField = 40;
constexpr std::size_t fileAlignment = 4;
// More than a game set needs (39), few enough that a damaged count cannot
// make the reader walk far.
constexpr std::size_t mostFiles = 64;
constexpr std::string_view equipmentPath = "PANZEQUP.EQP";

// Least significant byte first, whatever the machine. The caller makes sure that four bytes exist
// at `at`. Each byte is widened before its shift, since a shift by 24 could overflow a plain int.
std::uint32_t readNumber(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

void writeNumber(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// 165 becomes (165 + 3) / 4 * 4 = 168, while 168 stays 168.
std::size_t alignedUp(std::size_t value) { return (value + fileAlignment - 1) / fileAlignment * fileAlignment; }

// Shorter than the field, so at least one zero byte is left to end the path. Blanks, control
// characters and bytes outside ASCII are refused, whether char is signed or not.
bool storablePath(std::string_view path) {
    return !path.empty() && path.size() < pathField &&
           std::all_of(path.begin(), path.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

error damaged(const std::string& detail) { return error("game data area is damaged: " + detail); }

error damagedFile(std::size_t number, const std::string& path, std::string_view fault) {
    return damaged("file " + std::to_string(number) + " (" + path + ") " + std::string(fault));
}

}  // namespace

result<std::vector<std::uint8_t>> packDataArea(std::span<const namedFile> files, dataOrigin origin,
                                               std::size_t capacity) {
    if (origin == dataOrigin::noGameData) {
        if (!files.empty()) {
            return error("an area without game data holds no files");
        }
    } else if (files.empty() || files.size() > mostFiles) {
        return error("a game data area holds 1 to " + std::to_string(mostFiles) + " files");
    }
    // A dry run of the layout, which must take the same steps as the writing loop below. Two files
    // of 5 and 8 bytes start at 64 + 2 * 48 = 160: the first ends at 165, the second goes from 168
    // to 176.
    std::size_t used = headerSize + files.size() * entrySize;
    for (const namedFile& file : files) {
        if (!storablePath(file.path)) {
            return error("cannot store the file name '" + file.path + "' in a game data area");
        }
        used = alignedUp(used) + file.bytes.size();
    }
    if (used > capacity) {
        return error("the game files take " + std::to_string(used) + " bytes, more than the " +
                     std::to_string(capacity) + " that the editor has room for");
    }

    // The area always has the full capacity. Its zeros also serve as the ends of the paths, the
    // padding between files and the number at 28, which open requires to be 0.
    std::vector<std::uint8_t> area(capacity, 0);
    std::copy(magic.begin(), magic.end(), area.begin());
    writeNumber(area, 16, used);
    writeNumber(area, 20, files.size());
    writeNumber(area, 24, static_cast<std::size_t>(origin));
    std::size_t offset = headerSize + files.size() * entrySize;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const namedFile& file = files[i];
        const std::size_t entry = headerSize + i * entrySize;
        std::copy(file.path.begin(), file.path.end(), area.begin() + static_cast<std::ptrdiff_t>(entry));
        offset = alignedUp(offset);
        writeNumber(area, entry + pathField, offset);
        writeNumber(area, entry + pathField + 4, file.bytes.size());
        std::copy(file.bytes.begin(), file.bytes.end(), area.begin() + static_cast<std::ptrdiff_t>(offset));
        offset += file.bytes.size();
        // Without this file the digest field stays zero, and open expects just that.
        if (file.path == equipmentPath) {
            const sha256Digest digest = sha256(file.bytes);
            std::copy(digest.begin(), digest.end(), area.begin() + 32);
        }
    }
    return area;
}

// The set keeps views into `area` and copies no file contents, so those bytes must outlive it.
result<dataAreaFileSet> dataAreaFileSet::open(std::span<const std::uint8_t> area) {
    if (area.size() < headerSize || !std::equal(magic.begin(), magic.end(), area.begin())) {
        return damaged("it does not begin with the data area header");
    }
    const std::size_t used = readNumber(area, 16);
    const std::size_t count = readNumber(area, 20);
    const std::uint32_t origin = readNumber(area, 24);
    // From here on `used` is the limit for the table and the files, and it lies within the area.
    if (used > area.size()) {
        return damaged("it claims " + std::to_string(used) + " bytes in use of " + std::to_string(area.size()));
    }
    if (origin > static_cast<std::uint32_t>(dataOrigin::noGameData) || readNumber(area, 28) != 0) {
        return damaged("unknown origin " + std::to_string(origin));
    }
    const bool noFilesWanted = origin == static_cast<std::uint32_t>(dataOrigin::noGameData);
    // No files and the origin without game data must go together. The count is limited before the
    // multiplication, which therefore stays small.
    if ((count == 0) != noFilesWanted || count > mostFiles || headerSize + count * entrySize > used) {
        return damaged("its file count " + std::to_string(count) + " is out of range");
    }

    dataAreaFileSet set;
    set.origin_ = static_cast<dataOrigin>(origin);
    std::copy(area.begin() + 32, area.begin() + 64, set.equipmentDigest_.begin());
    const std::size_t filesStart = headerSize + count * entrySize;
    for (std::size_t i = 0; i < count; ++i) {
        const std::span<const std::uint8_t> entry = area.subspan(headerSize + i * entrySize, entrySize);
        const auto pathEnd = std::find(entry.begin(), entry.begin() + pathField, std::uint8_t{0});
        std::string path(entry.begin(), pathEnd);
        const std::size_t offset = readNumber(entry, pathField);
        const std::size_t size = readNumber(entry, pathField + 4);
        // No zero byte within the field means that the path was never ended.
        if (pathEnd == entry.begin() + pathField || !storablePath(path)) {
            return damaged("file " + std::to_string(i + 1) + " has no valid name");
        }
        // Comparing with `used - offset` avoids the sum of offset and size, which could wrap
        // around in 32 bits; `offset > used` is tested first, so the subtraction cannot go below
        // zero.
        if (offset < filesStart || offset > used || size > used - offset) {
            return damagedFile(i + 1, path, "lies outside the area");
        }
        if (std::any_of(set.entries_.begin(), set.entries_.end(),
                        [&path](const auto& other) { return other.path == path; })) {
            return damagedFile(i + 1, path, "is listed twice");
        }
        set.entries_.push_back({std::move(path), area.subspan(offset, size)});
    }

    sha256Digest expected{};
    // The lookup needs the origin and the entries set above. When it fails, `expected` stays zero.
    if (const auto equipment = set.read(equipmentPath)) {
        expected = sha256(*equipment);
    }
    if (expected != set.equipmentDigest_) {
        return damaged("the digest of PANZEQUP.EQP does not match the file");
    }
    return set;
}

// Paths are compared exactly, upper and lower case included. A program without game data gets its
// own error, which tells the user how to supply the files.
result<std::span<const std::uint8_t>> dataAreaFileSet::read(std::string_view path) const {
    if (origin_ == dataOrigin::noGameData) {
        return noGameDataError();
    }
    for (const entry& file : entries_) {
        if (file.path == path) {
            return file.bytes;
        }
    }
    return missingBuiltinFile(path);
}

// In the order of the area's table.
std::vector<std::string> dataAreaFileSet::paths() const {
    std::vector<std::string> paths;
    for (const entry& file : entries_) {
        paths.push_back(file.path);
    }
    return paths;
}

error noGameDataError() {
    return error(
        "this program carries no game data: make your editor from the game's files (start vorlitane.exe, "
        "or run pgsave make-editor GAME-FOLDER EDITOR.exe), or give pgsave --game-data GAME-FOLDER");
}

}  // namespace vorlitane
