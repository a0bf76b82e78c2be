#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Small Windows programs made in memory: one ".rsrc" section of resources
// and no code, enough for the executable reader and make-editor to treat them
// as the real thing, and for Windows' own version readers. 64-bit (PE32+) as
// the editor is built, or 32-bit (PE32), whose optional header is laid out
// otherwise.
namespace vorlitane::testing {

enum class peFormat { pe32, pe32Plus };

struct peResource {
    std::uint16_t type = 0;
    std::uint16_t id = 0;
    std::vector<std::uint8_t> bytes;
};

// Where the parts of a built file lie, for tests that damage them.
struct builtPe {
    std::vector<std::uint8_t> bytes;
    std::size_t directoryCount = 0;     // the optional header's count of data directories
    std::size_t resourceDirectory = 0;  // the data directory of the resources: RVA, size
    std::size_t sectionHeader = 0;      // the .rsrc section's entry in the section table
    std::size_t section = 0;            // the file offset of its raw data
    std::uint32_t sectionRva = 0;
    // Offsets from `section`, one per resource in the order given: its
    // language directory and its data entry (RVA, size, code page, 0).
    std::vector<std::size_t> languageDirectories;
    std::vector<std::size_t> dataEntries;
    // Offsets from `section` of the root's and each type's directories.
    std::size_t root = 0;
};

// Resources keep the order given within the file; the tree lists types and
// ids in ascending order, each in language 0x409. The checksum is set.
builtPe buildPe(std::span<const peResource> resources, peFormat format = peFormat::pe32Plus);

// A VS_VERSIONINFO resource naming `productName` with `description`, its
// fixed part giving `fileVersion` (major, minor, patch, build from the
// highest 16 bits down).
std::vector<std::uint8_t> versionInformation(std::string_view productName, std::string_view description,
                                             std::uint64_t fileVersion = 0);

// A small editor of ours: version information naming the editor with
// `description`, and the data area `area` as RCDATA 100.
builtPe buildEditor(std::span<const std::uint8_t> area, std::string_view description, std::uint64_t fileVersion = 0,
                    peFormat format = peFormat::pe32Plus);

// Parts of an editor that a crafted file can hide in its data area's unused
// bytes, where the file still opens as an editor but a copy carrying other
// game files loses them.
enum class hiddenPart { versionInformation, resourceTree, peHeaders };

// A copy of `editor` (made by buildEditor) with `part` moved to the second
// half of its data area.
std::vector<std::uint8_t> withPartInArea(const builtPe& editor, hiddenPart part);

// The stand-in description and a packed area of a few small game files
// (`capacity` bytes), for tests that only need some editor.
std::vector<std::uint8_t> smallDataArea(std::size_t capacity = 4096, std::uint8_t seed = 1);

}  // namespace vorlitane::testing
