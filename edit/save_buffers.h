#pragma once

#include <cstdint>
#include <span>
#include <vector>

// An edit holds a save twice, as read and as edited. Freed together at the
// end of an edit, that much memory may go back to the system (glibc trims its
// heap then), and the next edit would take fresh pages: a page fault for
// every 4 KiB, each page zeroed by the system, for a large save more time
// than the edit's own work. So the edit's buffers are kept, per thread, for
// the next one.
namespace vorlitane {

// A buffer kept from an earlier edit, still holding its old bytes, or a new
// empty one.
std::vector<std::uint8_t> reusedSaveBuffer();

// `bytes` in a buffer kept from an earlier edit where there is one.
std::vector<std::uint8_t> reusedCopyOf(std::span<const std::uint8_t> bytes);

// Keeps `buffer`'s memory for reusedSaveBuffer. Two buffers are kept, the
// larger ones, and none larger than a readable file; others are freed.
void keepSaveBuffer(std::vector<std::uint8_t>&& buffer);

}  // namespace vorlitane
