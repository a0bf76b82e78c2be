/*
 * Holds up to two spent vectors per thread, without a lock: keepSaveBuffer moves them in,
 * reusedSaveBuffer moves them out, and a capacity of 0 marks a free slot.
 */
#include "edit/save_buffers.h"

#include <array>
#include <utility>

#include "platform/file_system.h"

namespace vorlitane {

namespace {

// One for the save as read, one for the edited copy.
using keptBuffers = std::array<std::vector<std::uint8_t>, 2>;

keptBuffers& kept() {
    thread_local keptBuffers buffers;
    return buffers;
}

}  // namespace

std::vector<std::uint8_t> reusedSaveBuffer() {
    for (auto& buffer : kept()) {
        if (buffer.capacity() != 0) {
            // Emptying the slot leaves the memory with one owner.
            return std::exchange(buffer, {});
        }
    }
    return {};
}

std::vector<std::uint8_t> reusedCopyOf(std::span<const std::uint8_t> bytes) {
    auto copy = reusedSaveBuffer();
    copy.assign(bytes.begin(), bytes.end());
    return copy;
}

void keepSaveBuffer(std::vector<std::uint8_t>&& buffer) {
    if (buffer.capacity() == 0 || buffer.capacity() > largestReadableFile + 1) {
        return;
    }
    // A free slot has the least capacity, so it fills first. With 100 and 300 held, 200 displaces
    // the 100, while 50 stays with the caller.
    auto& buffers = kept();
    auto* smallest = &buffers.front();
    for (auto& held : buffers) {
        if (held.capacity() < smallest->capacity()) {
            smallest = &held;
        }
    }
    if (smallest->capacity() < buffer.capacity()) {
        *smallest = std::move(buffer);
    }
}

}  // namespace vorlitane
