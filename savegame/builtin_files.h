#pragma once

#include <cstdint>
#include <span>

#include "base/result.h"
#include "savegame/data_area.h"

// The game data this program was built with: the data area the build put
// into it, and whether that area carries game files at all (the downloaded
// programs carry none).
namespace vorlitane {

// The RCDATA resource that holds the data area in the Windows programs.
inline constexpr std::uint16_t dataAreaResourceId = 100;

// The bytes of the data area that the build put into this program: a byte
// array in native builds, the resource on Windows. Empty when it is missing.
std::span<const std::uint8_t> builtinDataAreaBytes();

// That area, checked once; the error says how it is damaged.
const result<dataAreaFileSet>& builtinDataArea();

// False when this program was built without game data: it cannot read a save
// until it is given the game's files. A damaged area is no such build; its
// damage is reported where the files are read.
bool builtinCarriesGameData();

}  // namespace vorlitane
