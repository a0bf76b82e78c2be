/*
 * Assembles PE files byte by byte in one buffer. buildPe works in two passes: it first computes
 * the offset of each header, directory and data block, then sizes the buffer once and writes the
 * fields at those offsets, with the checksum last. buildEditor feeds it a version resource made of
 * nested versionNode blocks, followed by a data area. withPartInArea then uses the offsets
 * recorded in builtPe to move a part of such an editor, and depends on that order of the two
 * resources.
 */
#include "support/pe_builder.h"

#include <algorithm>
#include <map>
#include <string>

#include "exe/editor_exe.h"
#include "exe/pe_image.h"
#include "savegame/builtin_files.h"
#include "savegame/data_area.h"

namespace vorlitane::testing {

namespace {

// The PE signature follows the 64-byte DOS header directly. The optional header starts 24 bytes
// later, after the 4-byte signature and the 20-byte file header, at 0x58.
constexpr std::size_t peHeader = 0x40;
constexpr std::size_t optionalHeader = peHeader + 24;
constexpr std::size_t directoryCount = 16;
constexpr std::size_t fileAlignment = 0x200;
constexpr std::uint32_t sectionAlignment = 0x1000;
constexpr std::uint16_t english = 0x409;

// Rounds up to a multiple of `alignment`: 0x201 becomes 0x400 for 0x200, while 0 and exact
// multiples stay as they are.
std::size_t alignedUp(std::size_t value, std::size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Writes little-endian, low byte first, into bytes that must exist already: the buffer is not
// grown here. Bits above the lowest 16 are dropped by the casts.
void put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

void append16(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    bytes.resize(bytes.size() + 2);
    put16(bytes, bytes.size() - 2, value);
}

// Widens each char to one 16-bit unit and adds a terminating zero unit. The cast to an unsigned
// byte keeps chars above 0x7F from being sign-extended. UTF-8 sequences are not decoded, so this
// suits ASCII text.
void appendText(std::vector<std::uint8_t>& bytes, std::string_view text) {
    for (const char c : text) {
        append16(bytes, static_cast<std::uint8_t>(c));
    }
    append16(bytes, 0);
}

// Alignment counts from the start of `bytes`. It still holds after nesting, because versionNode
// inserts each child at a multiple of 4 within its parent.
void padTo4(std::vector<std::uint8_t>& bytes) { bytes.resize(alignedUp(bytes.size(), 4)); }

// One node of version information: length, value length, type, key, value,
// children, each part on a 4-byte boundary.
std::vector<std::uint8_t> versionNode(std::string_view key, const std::vector<std::uint8_t>& value, bool isText,
                                      const std::vector<std::vector<std::uint8_t>>& children) {
    // Room for the three 16-bit header fields, filled in at the end when the total length is
    // known.
    std::vector<std::uint8_t> node(6, 0);
    appendText(node, key);
    padTo4(node);
    node.insert(node.end(), value.begin(), value.end());
    for (const auto& child : children) {
        padTo4(node);
        node.insert(node.end(), child.begin(), child.end());
    }
    // The length takes in the children and the padding between parts, but no padding after the
    // last one. "Translation" with its 4-byte value gives 6 + 24 = 30, padded to 32, plus 4 = 36.
    put16(node, 0, static_cast<std::uint32_t>(node.size()));
    // Text values are measured in 16-bit units, the terminating zero included, and binary values
    // in bytes.
    put16(node, 2, static_cast<std::uint32_t>(isText ? value.size() / 2 : value.size()));
    put16(node, 4, isText ? 1 : 0);
    return node;
}

std::vector<std::uint8_t> textValue(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    appendText(bytes, text);
    return bytes;
}

}  // namespace

builtPe buildPe(std::span<const peResource> resources, peFormat format) {
    const bool wide = format == peFormat::pe32Plus;
    // The fields up to the stack sizes lie alike in both; from there PE32+
    // has 8-byte sizes where PE32 has 4-byte ones.
    const std::size_t sizeField = wide ? 8 : 4;
    // The four stack and heap sizes start at offset 72, and a 4-byte field lies between them and
    // the count. That puts the count at 0xC4 for PE32+ and 0xB4 for PE32, and makes the optional
    // header 240 or 224 bytes long.
    const std::size_t directoryCountAt = optionalHeader + 72 + 4 * sizeField + 4;
    const std::size_t directories = directoryCountAt + 4;
    const std::size_t optionalHeaderSize = directories + 8 * directoryCount - optionalHeader;
    const std::size_t sectionTable = optionalHeader + optionalHeaderSize;

    // The tree: the root, one directory of ids per type, one language
    // directory per resource, then the data entries and the data.
    std::map<std::uint16_t, std::map<std::uint16_t, std::size_t>> byType;  // type -> id -> index
    // The nested maps yield the ascending order the tree needs, whatever order the resources come
    // in. If a type and id occur twice, the later index replaces the earlier one and only the
    // later resource is reachable through the tree.
    for (std::size_t i = 0; i < resources.size(); ++i) {
        byType[resources[i].type][resources[i].id] = i;
    }
    builtPe built;
    built.directoryCount = directoryCountAt;
    // Resources are entry 2 of the data directories, each entry being 8 bytes.
    built.resourceDirectory = directories + std::size_t{2} * 8;
    built.languageDirectories.resize(resources.size());
    built.dataEntries.resize(resources.size());
    // `next` runs through the tree as an offset from the section's start. A directory takes a
    // 16-byte header plus 8 bytes per entry. For an editor's two resources the type directories
    // land at 32 and 56, the language directories at 80 and 104, the data entries at 128 and 144,
    // and the first data at 160.
    std::size_t next = 16 + 8 * byType.size();
    std::map<std::uint16_t, std::size_t> typeDirectories;
    for (const auto& [type, ids] : byType) {
        typeDirectories[type] = next;
        next += 16 + 8 * ids.size();
    }
    for (std::size_t i = 0; i < resources.size(); ++i) {
        built.languageDirectories[i] = next;
        next += 16 + 8;
    }
    for (std::size_t i = 0; i < resources.size(); ++i) {
        built.dataEntries[i] = next;
        next += 16;
    }
    std::vector<std::size_t> dataAt(resources.size());
    for (std::size_t i = 0; i < resources.size(); ++i) {
        // Each resource's data starts on an 8-byte boundary, so gaps of up to 7 zero bytes can lie
        // between them.
        next = alignedUp(next, 8);
        dataAt[i] = next;
        next += resources[i].bytes.size();
    }
    const std::size_t treeSize = next;

    built.sectionHeader = sectionTable;
    // The headers end before 0x200 in both formats (at 0x170 for PE32+), so the raw data can start
    // at the first file alignment boundary. In memory the same bytes lie at 0x1000, which is why
    // file offsets and RVAs need converting.
    built.section = fileAlignment;
    built.sectionRva = sectionAlignment;
    const std::size_t rawSize = alignedUp(treeSize, fileAlignment);
    std::vector<std::uint8_t>& file = built.bytes;
    // Zero-filled at its final size, so fields not written below read as 0 and the later writes
    // need no resizing.
    file.assign(built.section + rawSize, 0);

    file[0] = 'M';
    file[1] = 'Z';
    put32(file, 0x3C, peHeader);
    put32(file, peHeader, 0x00004550);                 // "PE\0\0"
    put16(file, peHeader + 4, wide ? 0x8664 : 0x14C);  // x86-64 or i386
    put16(file, peHeader + 6, 1);                      // one section
    // Readers find the section table by adding this size to the optional header's start, so it
    // must follow the format.
    put16(file, peHeader + 20, static_cast<std::uint32_t>(optionalHeaderSize));
    // An executable image, large-address aware or 32-bit.
    put16(file, peHeader + 22, wide ? 0x0022 : 0x0102);

    put16(file, optionalHeader, wide ? 0x20B : 0x10B);
    if (wide) {
        put32(file, optionalHeader + 24, 0x40000000);
        put32(file, optionalHeader + 28, 0x1);  // image base 0x140000000
    } else {
        put32(file, optionalHeader + 28, 0x400000);  // image base; no data base (24) without data
    }
    put32(file, optionalHeader + 32, sectionAlignment);
    put32(file, optionalHeader + 36, fileAlignment);
    put16(file, optionalHeader + 40, 6);  // operating system and subsystem versions
    put16(file, optionalHeader + 48, 6);
    // The image size covers the headers' first 0x1000 bytes plus the section, rounded up to whole
    // section alignments: a tree of 0x1200 bytes gives 0x3000.
    put32(file, optionalHeader + 56,
          static_cast<std::uint32_t>(built.sectionRva + alignedUp(treeSize, sectionAlignment)));
    put32(file, optionalHeader + 60, static_cast<std::uint32_t>(fileAlignment));
    put16(file, optionalHeader + 68, 2);  // the Windows GUI subsystem
    put16(file, optionalHeader + 70, wide ? 0x8160 : 0x8140);
    // Stack and heap, reserved and committed.
    const std::uint32_t sizes[] = {0x100000, 0x1000, 0x100000, 0x1000};
    for (std::size_t i = 0; i < 4; ++i) {
        // With 8-byte fields only the low half is written; the high half stays zero from the fill.
        put32(file, optionalHeader + 72 + i * sizeField, sizes[i]);
    }
    put32(file, directoryCountAt, directoryCount);
    put32(file, built.resourceDirectory, built.sectionRva);
    put32(file, built.resourceDirectory + 4, static_cast<std::uint32_t>(treeSize));

    const char name[] = ".rsrc";
    std::copy(name, name + 5, file.begin() + static_cast<std::ptrdiff_t>(sectionTable));
    // The virtual size is the exact tree size, whereas the raw size further down is rounded up to
    // the file alignment.
    put32(file, sectionTable + 8, static_cast<std::uint32_t>(treeSize));
    put32(file, sectionTable + 12, built.sectionRva);
    put32(file, sectionTable + 16, static_cast<std::uint32_t>(rawSize));
    put32(file, sectionTable + 20, static_cast<std::uint32_t>(built.section));
    put32(file, sectionTable + 36, 0x40000040);  // initialised data, readable

    const std::size_t s = built.section;
    // Offset 14 of a directory counts its entries with numeric ids. The count of named entries, at
    // offset 12, stays 0.
    put16(file, s + built.root + 14, static_cast<std::uint32_t>(byType.size()));
    std::size_t typeEntry = s + built.root + 16;
    for (const auto& [type, ids] : byType) {
        const std::size_t directory = typeDirectories[type];
        put32(file, typeEntry, type);
        // The high bit marks an offset that leads to another directory rather than to a data
        // entry.
        put32(file, typeEntry + 4, 0x80000000 | static_cast<std::uint32_t>(directory));
        typeEntry += 8;
        put16(file, s + directory + 14, static_cast<std::uint32_t>(ids.size()));
        std::size_t idEntry = s + directory + 16;
        for (const auto& [id, index] : ids) {
            put32(file, idEntry, id);
            put32(file, idEntry + 4, 0x80000000 | static_cast<std::uint32_t>(built.languageDirectories[index]));
            idEntry += 8;
        }
    }
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const std::size_t language = s + built.languageDirectories[i];
        put16(file, language + 14, 1);
        put32(file, language + 16, english);
        // Without the high bit this offset leads to the data entry, which ends the descent through
        // type, id and language.
        put32(file, language + 20, static_cast<std::uint32_t>(built.dataEntries[i]));
        // Unlike the offsets within the tree, a data entry locates its bytes by RVA, so the
        // section's RVA is added.
        put32(file, s + built.dataEntries[i], static_cast<std::uint32_t>(built.sectionRva + dataAt[i]));
        put32(file, s + built.dataEntries[i] + 4, static_cast<std::uint32_t>(resources[i].bytes.size()));
        std::copy(resources[i].bytes.begin(), resources[i].bytes.end(),
                  file.begin() + static_cast<std::ptrdiff_t>(s + dataAt[i]));
    }

    // The checksum covers the whole file, so it is computed after all other writes; a later change
    // to the bytes would make it stale.
    const auto image = peImage::parse(file);
    put32(file, image->checksumOffset(), peChecksum(file, image->checksumOffset()));
    return built;
}

std::vector<std::uint8_t> versionInformation(std::string_view productName, std::string_view description,
                                             std::uint64_t fileVersion) {
    // The fixed part is 52 bytes of 32-bit fields, and those not set below stay 0.
    std::vector<std::uint8_t> fixed(52, 0);
    put32(fixed, 0, 0xFEEF04BD);
    put32(fixed, 4, 0x00010000);
    put32(fixed, 8, static_cast<std::uint32_t>(fileVersion >> 32));
    put32(fixed, 12, static_cast<std::uint32_t>(fileVersion));
    put32(fixed, 40, 0x00040004);  // VOS_NT_WINDOWS32
    put32(fixed, 44, 1);           // VFT_APP
    // The key "040904B0" spells language 0x409 and code page 0x4B0 (1200) in hex. It must match
    // the Translation pair below, which version readers use to find this string table.
    const auto strings = versionNode("StringFileInfo", {}, true,
                                     {versionNode("040904B0", {}, true,
                                                  {versionNode("FileDescription", textValue(description), true, {}),
                                                   versionNode("ProductName", textValue(productName), true, {})})});
    std::vector<std::uint8_t> translation(4, 0);
    put16(translation, 0, english);
    put16(translation, 2, 1200);
    const auto variables = versionNode("VarFileInfo", {}, true, {versionNode("Translation", translation, false, {})});
    return versionNode("VS_VERSION_INFO", fixed, false, {strings, variables});
}

builtPe buildEditor(std::span<const std::uint8_t> area, std::string_view description, std::uint64_t fileVersion,
                    peFormat format) {
    // The order matters to withPartInArea, which takes data entry 0 for the version information
    // and 1 for the area. The tree itself lists type 10 before 16.
    const peResource resources[] = {
        {16, 1, versionInformation(editorProductName, description, fileVersion)},
        {10, dataAreaResourceId, std::vector<std::uint8_t>(area.begin(), area.end())},
    };
    return buildPe(resources, format);
}

// Copies the part into the area and redirects the one reference that leads to it; the original
// bytes stay behind, unreferenced. The copy overwrites what is there, so the area's second half
// must be unused and large enough for the part.
std::vector<std::uint8_t> withPartInArea(const builtPe& editor, hiddenPart part) {
    std::vector<std::uint8_t> file = editor.bytes;
    const auto get32 = [&file](std::size_t at) {
        return std::uint32_t{file[at]} | std::uint32_t{file[at + 1]} << 8 | std::uint32_t{file[at + 2]} << 16 |
               std::uint32_t{file[at + 3]} << 24;
    };
    // Turns an RVA into a file offset, 0x1000 becoming 0x200; rvaOf below is the inverse.
    const auto inSection = [&editor](std::uint32_t rva) { return rva - editor.sectionRva + editor.section; };
    const std::size_t versionEntry = editor.section + editor.dataEntries[0];
    const std::size_t areaEntry = editor.section + editor.dataEntries[1];
    // Halfway into the area, rounded up to 8 bytes: 2048 bytes in for an area of 4096.
    const std::size_t hidden = alignedUp(inSection(get32(areaEntry)) + get32(areaEntry + 4) / 2, 8);
    const auto copyTo = [&file, hidden](std::size_t from, std::size_t length) {
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(from), length,
                    file.begin() + static_cast<std::ptrdiff_t>(hidden));
    };
    const auto rvaOf = [&editor](std::size_t fileOffset) {
        return static_cast<std::uint32_t>(fileOffset - editor.section + editor.sectionRva);
    };
    switch (part) {
    case hiddenPart::versionInformation:
        // The data entry keeps its size field, since only the location changes.
        copyTo(inSection(get32(versionEntry)), get32(versionEntry + 4));
        put32(file, versionEntry, rvaOf(hidden));
        break;
    case hiddenPart::resourceTree:
        // Directory offsets count from the tree's start and data entries hold
        // RVAs: the tree works as well from anywhere in the section.
        copyTo(editor.section, editor.dataEntries.back() + 16);
        // The copied directories and data entries take 144 + 16 = 160 bytes for two resources. The
        // resource data stays in place, still reached through the RVAs in the copied entries.
        put32(file, editor.resourceDirectory, rvaOf(hidden));
        put32(file, editor.resourceDirectory + 4, static_cast<std::uint32_t>(editor.dataEntries.back() + 16));
        break;
    case hiddenPart::peHeaders:
        // The copy runs from the signature to the end of the single 40-byte section header,
        // because the section table is located relative to the PE header and has to move with it.
        // The DOS header's pointer takes a file offset, not an RVA.
        copyTo(peHeader, editor.sectionHeader + 40 - peHeader);
        put32(file, 0x3C, static_cast<std::uint32_t>(hidden));
        break;
    }
    return file;
}

// Both files depend on `seed`, so areas built from different seeds differ in content. With seed 1
// the equipment starts 1, 8, 15 and the scenario 3, 4, 5, values wrapping at 256.
std::vector<std::uint8_t> smallDataArea(std::size_t capacity, std::uint8_t seed) {
    std::vector<std::uint8_t> equipment(102);
    std::vector<std::uint8_t> scenario(34);
    for (std::size_t i = 0; i < equipment.size(); ++i) {
        equipment[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    for (std::size_t i = 0; i < scenario.size(); ++i) {
        scenario[i] = static_cast<std::uint8_t>(static_cast<std::size_t>(seed) * 3 + i);
    }
    const namedFile files[] = {{"PANZEQUP.EQP", equipment}, {"scenarios/GAME001.SCN", scenario}};
    // `capacity` must be one for which packDataArea succeeds, as the result is dereferenced
    // directly.
    return *packDataArea(files, dataOrigin::standIn, capacity);
}

}  // namespace vorlitane::testing
