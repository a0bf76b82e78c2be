#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/sha256.h"
#include "savegame/file_set.h"

// The game files as the editor carries them: one block of bytes, the data
// area, that the build fills with the data folder and that `pgsave
// make-editor` rewrites in a copy of the editor with a player's own files.
// The program reads it as untrusted input: every length and offset is checked
// before a byte is served.
//
//   0   16  "VORLITANE-DATA/1"
//   16   4  bytes in use: header, directory and files
//   20   4  number of files
//   24   4  origin: 0 the stand-in set, 1 the game's own files, 2 no game
//           data (an area of no files: the program must be given them)
//   28   4  0
//   32  32  SHA-256 of PANZEQUP.EQP (zeros when the set has none)
//   64      directory, 48 bytes a file: the path (NUL-padded, at most 39
//           characters), then its offset and size in the area
//           then the files, each at a multiple of 4; zeros to the end.
//
// Numbers are unsigned and little-endian. cmake/embed_files.cmake writes the
// same bytes at build time.
namespace vorlitane {

// What the build reserves, and what make-editor can fill: the game's files
// take about 150 KiB (scenario definitions reach 3485 bytes), so this leaves
// room for each of them to be almost three times as large.
inline constexpr std::size_t dataAreaCapacity = 393216;

enum class dataOrigin : std::uint32_t { standIn = 0, gameFiles = 1, noGameData = 2 };

struct namedFile {
    std::string path;
    std::span<const std::uint8_t> bytes;
};

// The area of `capacity` bytes holding `files` in the order given; fails when
// they do not fit or a path cannot be stored. An area of origin noGameData
// holds no files, every other one at least one.
result<std::vector<std::uint8_t>> packDataArea(std::span<const namedFile> files, dataOrigin origin,
                                               std::size_t capacity);

// The files of an area, served from the area's own bytes, which must outlive
// it. An area without game data answers every read with noGameDataError().
class dataAreaFileSet final : public fileSet {
public:
    // Checks the whole area; a damaged one gives an error that says what is
    // wrong with it.
    static result<dataAreaFileSet> open(std::span<const std::uint8_t> area);

    result<std::span<const std::uint8_t>> read(std::string_view path) const override;

    // In the order in which the area lists them.
    std::vector<std::string> paths() const;
    dataOrigin origin() const { return origin_; }
    // Of PANZEQUP.EQP, checked against the file when the area was opened.
    const sha256Digest& equipmentDigest() const { return equipmentDigest_; }

private:
    struct entry {
        std::string path;
        std::span<const std::uint8_t> bytes;
    };

    dataAreaFileSet() = default;

    std::vector<entry> entries_;
    dataOrigin origin_ = dataOrigin::standIn;
    sha256Digest equipmentDigest_{};
};

// False for the area of a program built without game data, which cannot read
// a save until it is given the game's files.
inline bool carriesGameData(const dataAreaFileSet& files) { return files.origin() != dataOrigin::noGameData; }

// What a program without game data answers when a save is to be read: what
// is missing and how to get it.
error noGameDataError();

}  // namespace vorlitane
