#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "savegame/game_data.h"
#include "savegame/validate.h"

namespace vorlitane {

// The unit table of `pgsave info`: a header line, then one line per unit with
// slot, equipment type and name, strength, experience, fuel, ammunition,
// whether it is active or destroyed, and its transport ("-" for none).
// `save` holds the bytes the units were read from; `data` the loaded equipment.
std::string unitTable(std::span<const unit> units, std::span<const std::uint8_t> save, const gameData& data);

}  // namespace vorlitane
