#include "exe/editor_exe.h"

#include <algorithm>
#include <utility>

#include "savegame/builtin_files.h"

namespace vorlitane {

namespace {

constexpr std::uint16_t versionType = 16;  // RT_VERSION
constexpr std::uint16_t rcdataType = 10;   // RT_RCDATA
constexpr std::uint16_t versionId = 1;

// Version information holds its texts in UTF-16; ours are ASCII.
std::vector<std::uint8_t> utf16Bytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    for (const char c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(0);
    }
    bytes.push_back(0);  // the terminating NUL, so that a longer text does not match
    bytes.push_back(0);
    return bytes;
}

std::optional<std::size_t> find(std::span<const std::uint8_t> haystack, const std::vector<std::uint8_t>& needle) {
    const auto found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
    if (found == haystack.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - haystack.begin());
}

}  // namespace

result<editorExe> editorExe::open(std::span<const std::uint8_t> file) {
    auto image = peImage::parse(file);
    if (!image) {
        return std::move(image).err();
    }
    auto version = image->findResource(versionType, versionId);
    if (!version) {
        return std::move(version).err();
    }
    if (!*version || !find(file.subspan((*version)->offset, (*version)->size), utf16Bytes(editorProductName))) {
        return error("not the Vorlitane editor: its version information does not name it");
    }
    auto area = image->findResource(rcdataType, dataAreaResourceId);
    if (!area) {
        return std::move(area).err();
    }
    if (!*area) {
        return error("this editor carries no game data that can be replaced");
    }
    auto files = dataAreaFileSet::open(file.subspan((*area)->offset, (*area)->size));
    if (!files) {
        return std::move(files).err();
    }
    return editorExe(file, std::move(*image), **area, **version, std::move(*files));
}

bool editorExe::describedAs(std::string_view description) const {
    // The value follows its key and the padding to a 4-byte boundary; the
    // text alone could be the end of the product name.
    const auto key = utf16Bytes("FileDescription");
    const auto value = utf16Bytes(description);
    std::span<const std::uint8_t> rest = file_.subspan(version_.offset, version_.size);
    while (const auto at = find(rest, key)) {
        std::span<const std::uint8_t> after = rest.subspan(*at + key.size());
        while (after.size() >= 2 && after[0] == 0 && after[1] == 0) {
            after = after.subspan(2);
        }
        if (after.size() >= value.size() && std::equal(value.begin(), value.end(), after.begin())) {
            return true;
        }
        rest = rest.subspan(*at + 1);
    }
    return false;
}

std::optional<std::uint64_t> editorExe::fileVersion() const {
    // VS_VERSION_INFO: its length, value length and type, its key and NUL in
    // UTF-16, padding to 4 bytes, then the fixed part, which begins with its
    // signature and a structure version before the two halves of the version.
    constexpr std::size_t keyAt = 6;
    constexpr std::size_t fixedAt = 40;
    constexpr std::size_t fixedSize = 52;
    const auto info = file_.subspan(version_.offset, version_.size);
    const auto key = utf16Bytes("VS_VERSION_INFO");
    const auto read32 = [&info](std::size_t at) {
        return std::uint32_t{info[at]} | std::uint32_t{info[at + 1]} << 8 | std::uint32_t{info[at + 2]} << 16 |
               std::uint32_t{info[at + 3]} << 24;
    };
    if (info.size() < fixedAt + fixedSize || (info[2] | info[3] << 8) < static_cast<int>(fixedSize) ||
        !std::equal(key.begin(), key.end(), info.begin() + keyAt) || read32(fixedAt) != 0xFEEF04BD) {
        return std::nullopt;
    }
    return std::uint64_t{read32(fixedAt + 8)} << 32 | read32(fixedAt + 12);
}

std::vector<std::uint8_t> editorExe::withDataArea(std::span<const std::uint8_t> area) const {
    std::vector<std::uint8_t> copy(file_.begin(), file_.end());
    // Never past the area, whatever the caller hands in.
    const std::size_t length = std::min(area.size(), area_.size);
    std::copy_n(area.begin(), length, copy.begin() + static_cast<std::ptrdiff_t>(area_.offset));

    // The description shrinks in place, NUL-padded: its length fields stay
    // true, and readers stop at the first NUL. A made editor has the short one
    // already.
    const auto versionBytes = std::span<const std::uint8_t>(copy).subspan(version_.offset, version_.size);
    for (const std::string_view description : {standInDescription, noGameDataDescription}) {
        if (const auto at = find(versionBytes, utf16Bytes(description))) {
            const auto replacement = utf16Bytes(gameFilesDescription);
            const auto start = copy.begin() + static_cast<std::ptrdiff_t>(version_.offset + *at);
            std::fill(start, start + static_cast<std::ptrdiff_t>(2 * description.size()), std::uint8_t{0});
            std::copy(replacement.begin(), replacement.end(), start);
        }
    }

    const std::size_t checksumAt = image_.checksumOffset();
    std::uint32_t stored = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        stored |= std::uint32_t{copy[checksumAt + i]} << (8 * i);
    }
    if (stored != 0) {  // 0 means the linker set none, and Windows checks none
        const std::uint32_t checksum = peChecksum(copy, checksumAt);
        for (std::size_t i = 0; i < 4; ++i) {
            copy[checksumAt + i] = static_cast<std::uint8_t>(checksum >> (8 * i));
        }
    }
    return copy;
}

std::string describeGameData(const dataAreaFileSet& files) {
    switch (files.origin()) {
    case dataOrigin::standIn:
        return "the stand-in data set, which cannot edit real saves";
    case dataOrigin::noGameData:
        return "none; it reads no save until it is given the game's files";
    case dataOrigin::gameFiles:
        break;
    }
    return "the game's own files (PANZEQUP.EQP SHA-256 " + hexText(files.equipmentDigest()) + ")";
}

}  // namespace vorlitane
