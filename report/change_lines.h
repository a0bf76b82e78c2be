#pragma once

#include <string>
#include <vector>

#include "edit/change_list.h"
#include "savegame/game_data.h"

// The change lines that a dry run, `set`, `diff` and the units window's
// boxes show, in one wording.
namespace vorlitane {

// One line per change, without line breaks:
//   GAME.SV1: slot 3 (Pz IIIJ) strength 7 -> 10
//   GAME.SV1: prestige 1234 -> 50000
//   GAME.SV1: slot 3: type 12 PzIIIE -> 14 PzIVD
//   GAME.SV1: slot 3: transport 52 Opel 6700 -> none
// `subject` names the save; the unit's equipment name comes from `data`. The
// lines are as the names hold them: printableName makes them fit a terminal.
std::vector<std::string> changeLines(const std::string& subject, const changeList& list, const gameData& data);

// What differs from a save's backup to the save: its change lines, then the
// count of other bytes when there are any, or one line saying that the two
// are the same. `backupName` is the backup's file name.
std::vector<std::string> diffLines(const std::string& subject, const changeList& list, const std::string& backupName,
                                   const gameData& data);

}  // namespace vorlitane
