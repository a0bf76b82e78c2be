#pragma once

#include <string>

#include "edit/change_list.h"
#include "savegame/game_data.h"

namespace vorlitane {

// One line per change, each ending in a newline:
//   GAME.SV1: slot 3 (Pz IIIJ) strength 7 -> 10
//   GAME.SV1: prestige 1234 -> 50000
// `subject` names the save; the unit's equipment name comes from `data`.
std::string changeLines(const std::string& subject, const changeList& list, const gameData& data);

// An equipment name fit for a terminal line.
std::string displayedName(std::int64_t type, const gameData& data);

}  // namespace vorlitane
