#pragma once

#include <cstddef>
#include <cstdint>

// Where the editor's fields lie in a saved game of length L. Everything not
// named here is carried over untouched.
namespace vorlitane::layout {

inline constexpr std::size_t scenarioOffset = 196;
inline constexpr std::size_t unitTableFromEnd = 24005;  // unit table at L - 24005
inline constexpr std::size_t turnsLeftFromEnd = 4134;   // turns-left byte at L - 4134
inline constexpr std::size_t prestigeFromEnd = 3751;    // 16-bit prestige at L - 3751
inline constexpr std::size_t minimumUnitTableOffset = scenarioOffset + 1;
inline constexpr std::size_t minimumSaveSize = unitTableFromEnd + minimumUnitTableOffset;

inline constexpr std::int64_t slotCount = 172;
inline constexpr std::int64_t primaryRangeSize = 80;  // slots 1 to 80; 81 to 172 secondary
inline constexpr std::size_t slotStride = 98;
inline constexpr std::size_t unitRecordSize = 49;

// Bytes of a unit record.
inline constexpr std::size_t occupiedByte = 0;
inline constexpr std::size_t mustBeZeroByte = 19;
inline constexpr std::size_t oneTo24Byte = 20;
inline constexpr std::size_t typeIdByte = 21;       // 16-bit
inline constexpr std::size_t transportIdByte = 23;  // 16-bit
inline constexpr std::size_t strengthByte = 31;
inline constexpr std::size_t fuelByte = 35;
inline constexpr std::size_t ammunitionByte = 36;
inline constexpr std::size_t experienceLowByte = 39;
inline constexpr std::size_t experienceHundredsByte = 40;
inline constexpr std::size_t reviveByte41 = 41;
inline constexpr std::size_t reviveByte42 = 42;
inline constexpr std::size_t reviveByte44 = 44;

inline constexpr std::size_t unitTableOffset(std::size_t length) { return length - unitTableFromEnd; }
inline constexpr std::size_t turnsLeftOffset(std::size_t length) { return length - turnsLeftFromEnd; }
inline constexpr std::size_t prestigeOffset(std::size_t length) { return length - prestigeFromEnd; }
inline constexpr std::size_t recordOffset(std::size_t length, std::int64_t slot) {
    return unitTableOffset(length) + static_cast<std::size_t>(slot - 1) * slotStride;
}

}  // namespace vorlitane::layout
