#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"

// Just enough of the Windows executable (PE) format to find a resource's bytes
// in the file, from any platform. Every offset read from the file is checked
// against the file before it is followed.
namespace vorlitane {

// Where a resource's data lies in the file.
struct fileRange {
    std::size_t offset = 0;
    std::size_t size = 0;
};

class peImage {
public:
    // Fails for anything that is not a whole PE file.
    static result<peImage> parse(std::span<const std::uint8_t> file);

    // The data of resource `type`/`id` in its first language; nullopt when the
    // file has no such resource, an error when its resource tree is damaged.
    result<std::optional<fileRange>> findResource(std::uint16_t type, std::uint16_t id) const;

    // Of the optional header's checksum field.
    std::size_t checksumOffset() const { return checksumOffset_; }

private:
    struct section {
        std::uint32_t virtualAddress;
        std::uint32_t virtualSize;
        std::uint32_t rawSize;
        std::uint32_t rawOffset;
    };

    peImage() = default;
    std::optional<std::size_t> fileOffsetOf(std::uint32_t rva, std::size_t length) const;

    std::span<const std::uint8_t> file_;
    std::vector<section> sections_;
    std::size_t checksumOffset_ = 0;
    std::uint32_t resourceRva_ = 0;
    std::uint32_t resourceSize_ = 0;
};

// The checksum Windows keeps in the optional header, over `file` with the
// checksum field itself left out.
std::uint32_t peChecksum(std::span<const std::uint8_t> file, std::size_t checksumOffset);

}  // namespace vorlitane
