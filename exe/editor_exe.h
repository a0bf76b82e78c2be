#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "exe/pe_image.h"
#include "savegame/data_area.h"

// The Windows editor's .exe as a file: telling it from other programs,
// reading the game files it carries, and making a copy that carries a
// player's own files (what `pgsave make-editor` writes).
namespace vorlitane {

// The product name in the editor's version information.
inline constexpr std::string_view editorProductName = "Vorlitane Panzer General Save Editor";
// The version information's description of an editor that carries the
// stand-in set, of one that carries no game data, and of every made editor.
inline constexpr std::string_view standInDescription = "Panzer General Save Editor (stand-in data)";
inline constexpr std::string_view noGameDataDescription = "Panzer General Save Editor (no game data)";
inline constexpr std::string_view gameFilesDescription = "Panzer General Save Editor";

// An editor .exe, checked: it is a PE file, its version information names
// our editor, and it carries an undamaged data area.
class editorExe {
public:
    static result<editorExe> open(std::span<const std::uint8_t> file);

    // The game files it carries; valid while the file's bytes are.
    const dataAreaFileSet& files() const { return files_; }
    std::size_t areaCapacity() const { return area_.size; }
    // Whether its version information gives `description` as its own.
    bool describedAs(std::string_view description) const;
    // The file version of its fixed version information, major, minor, patch
    // and build from the highest 16 bits down, so that a later release
    // compares greater; nullopt when it has none.
    std::optional<std::uint64_t> fileVersion() const;

    // A copy of the file that carries `area` (of areaCapacity() bytes) and
    // says so in its description, with the checksum made right again.
    std::vector<std::uint8_t> withDataArea(std::span<const std::uint8_t> area) const;

private:
    editorExe(std::span<const std::uint8_t> file, peImage image, fileRange area, fileRange version,
              dataAreaFileSet files)
        : file_(file), image_(std::move(image)), area_(area), version_(version), files_(std::move(files)) {}

    std::span<const std::uint8_t> file_;
    peImage image_;
    fileRange area_;
    fileRange version_;
    dataAreaFileSet files_;
};

// What `pgsave --version` says of a set of game files: "the stand-in data
// set ..." or "the game's own files (PANZEQUP.EQP SHA-256 ...)".
std::string describeGameData(const dataAreaFileSet& files);

}  // namespace vorlitane
