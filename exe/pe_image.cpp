/*
 * Reads the headers of a Windows program held in memory and finds where a resource's bytes lie in
 * it. parse follows the chain of headers and keeps the section table, the place of the resource
 * directory and the offset of the checksum field. findResource then walks the resource tree, with
 * fileOffsetOf turning memory addresses into file offsets. The image holds only a view, so the
 * caller's bytes must outlive it.
 */
#include "exe/pe_image.h"

namespace vorlitane {

namespace {

// Marks the 32-bit optional header; the value below marks the 64-bit one, whose wider fields put
// the data directories 16 bytes later.
constexpr std::uint16_t pe32 = 0x10B;
constexpr std::uint16_t pe32Plus = 0x20B;
constexpr std::size_t sectionHeaderSize = 40;
constexpr std::size_t resourceDirectoryIndex = 2;
constexpr std::uint32_t subdirectoryBit = 0x80000000;

error notPe(const char* why) { return error(std::string("not a Windows program: ") + why); }

// Little-endian reads that are only made after a bounds check.
std::uint16_t read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{read16(bytes, at)} | std::uint32_t{read16(bytes, at + 2)} << 16;
}

// Subtracts where a sum could wrap around: of 100 bytes, 20 from offset 90 fail as 20 > 10, and
// offset 101 fails before the subtraction could go below zero.
bool fits(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length) {
    return at <= bytes.size() && length <= bytes.size() - at;
}

}  // namespace

result<peImage> peImage::parse(std::span<const std::uint8_t> file) {
    // 64 bytes are the whole DOS header, so the read at 0x3C below is covered too.
    if (!fits(file, 0, 64) || file[0] != 'M' || file[1] != 'Z') {
        return notPe("no MZ header");
    }
    const std::size_t peHeader = read32(file, 0x3C);
    if (!fits(file, peHeader, 24) || read32(file, peHeader) != 0x00004550) {  // "PE\0\0"
        return notPe("no PE header");
    }
    const std::size_t sectionCount = read16(file, peHeader + 6);
    const std::size_t optionalSize = read16(file, peHeader + 20);
    const std::size_t optional = peHeader + 24;
    if (!fits(file, optional, optionalSize) || optionalSize < 2) {
        return notPe("the optional header is cut short");
    }
    const std::uint16_t magic = read16(file, optional);
    if (magic != pe32 && magic != pe32Plus) {
        return notPe("unknown optional header");
    }
    const std::size_t directoryCountAt = optional + (magic == pe32 ? 92 : 108);
    const std::size_t directories = directoryCountAt + 4;
    if (directories > optional + optionalSize) {
        return notPe("the optional header is cut short");
    }
    const std::size_t directoryCount = read32(file, directoryCountAt);

    peImage image;
    image.file_ = file;
    image.checksumOffset_ = optional + 64;
    // A header without a third directory is no error: the address and size stay 0, which
    // findResource takes as a file without resources.
    if (directoryCount > resourceDirectoryIndex &&
        directories + (resourceDirectoryIndex + 1) * 8 <= optional + optionalSize) {
        image.resourceRva_ = read32(file, directories + resourceDirectoryIndex * 8);
        image.resourceSize_ = read32(file, directories + resourceDirectoryIndex * 8 + 4);
    }

    const std::size_t sectionTable = optional + optionalSize;
    if (!fits(file, sectionTable, sectionCount * sectionHeaderSize)) {
        return notPe("the section table is cut short");
    }
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const std::size_t header = sectionTable + i * sectionHeaderSize;
        const section entry{read32(file, header + 12), read32(file, header + 8), read32(file, header + 16),
                            read32(file, header + 20)};
        if (entry.rawSize != 0 && !fits(file, entry.rawOffset, entry.rawSize)) {
            return notPe("a section lies beyond the end of the file");
        }
        image.sections_.push_back(entry);
    }
    return image;
}

// With a section at address 0x3000, raw offset 0x1200 and raw size 0x400, rva 0x3010 gives offset
// 0x1210. The length is held against the raw size, since memory beyond it has no bytes in the
// file.
std::optional<std::size_t> peImage::fileOffsetOf(std::uint32_t rva, std::size_t length) const {
    for (const section& entry : sections_) {
        if (rva >= entry.virtualAddress && rva - entry.virtualAddress <= entry.rawSize &&
            length <= entry.rawSize - (rva - entry.virtualAddress)) {
            // A section without raw data may name any offset, even one past
            // the end of the file: only a range inside the file is an answer.
            const std::size_t offset = std::size_t{entry.rawOffset} + (rva - entry.virtualAddress);
            if (fits(file_, offset, length)) {
                return offset;
            }
        }
    }
    return std::nullopt;
}

result<std::optional<fileRange>> peImage::findResource(std::uint16_t type, std::uint16_t id) const {
    const error damaged("the resource directory is damaged");
    if (resourceRva_ == 0 || resourceSize_ == 0) {
        return std::optional<fileRange>();
    }
    const auto base = fileOffsetOf(resourceRva_, resourceSize_);
    if (!base) {
        return damaged;
    }
    // Offsets inside the tree count from its start, so the walk stays within this span.
    const std::span<const std::uint8_t> tree = file_.subspan(*base, resourceSize_);

    // Three levels: type, name, language. `wanted` is the id to look for, or
    // nothing to take the first entry (the language).
    std::uint32_t directory = 0;
    const std::optional<std::uint16_t> path[] = {type, id, std::nullopt};
    // The fixed three steps also end the walk in a tree whose entries point back at themselves.
    for (const std::optional<std::uint16_t>& wanted : path) {
        if (!fits(tree, directory, 16)) {
            return damaged;
        }
        // Named entries come first and numbered ones after them, so an id is compared only from
        // index `named` on.
        const std::size_t named = read16(tree, directory + 12);
        const std::size_t numbered = read16(tree, directory + 14);
        if (!fits(tree, directory + 16, (named + numbered) * 8)) {
            return damaged;
        }
        std::optional<std::uint32_t> next;
        for (std::size_t i = 0; i < named + numbered && !next; ++i) {
            const std::size_t entry = directory + 16 + i * 8;
            const std::uint32_t name = read32(tree, entry);
            if (!wanted || (i >= named && name == *wanted)) {
                next = read32(tree, entry + 4);
            }
        }
        // A type or id that is not listed is a normal answer, not damage.
        if (!next) {
            return std::optional<fileRange>();
        }
        const bool isDirectory = (*next & subdirectoryBit) != 0;
        if (isDirectory != wanted.has_value()) {
            return damaged;  // a leaf where a directory belongs, or the other way round
        }
        directory = *next & ~subdirectoryBit;
    }
    // After the last level `directory` is the offset of a 16-byte data entry, no longer of a
    // directory.
    if (!fits(tree, directory, 16)) {
        return damaged;
    }
    // The data entry holds a memory address, not an offset in the tree, so it goes through the
    // sections once more.
    const std::uint32_t dataRva = read32(tree, directory);
    const std::uint32_t dataSize = read32(tree, directory + 4);
    const auto offset = fileOffsetOf(dataRva, dataSize);
    if (!offset) {
        return damaged;
    }
    return std::optional<fileRange>(fileRange{*offset, dataSize});
}

std::uint32_t peChecksum(std::span<const std::uint8_t> file, std::size_t checksumOffset) {
    std::uint64_t sum = 0;
    for (std::size_t at = 0; at < file.size(); at += 2) {
        if (at >= checksumOffset && at < checksumOffset + 4) {
            continue;
        }
        // An odd last byte counts as the low half of a word: the bytes 01 02 03 give 0x0201 and
        // 0x0003.
        const std::uint32_t word = file[at] | (at + 1 < file.size() ? file[at + 1] << 8 : 0);
        sum += word;
        // Adds the carry back in to keep the sum within 16 bits: 0x10001 becomes 0x0002.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint32_t>(sum + file.size());
}

}  // namespace vorlitane
