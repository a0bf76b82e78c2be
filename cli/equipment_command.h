#pragma once

#include <ostream>

#include "cli/arguments.h"
#include "cli/run_pgsave.h"

namespace vorlitane {

// pgsave equipment [--class CLASS]: the equipment database of the game data,
// a table or with --json one object per type.
int listEquipmentTypes(const pgsaveCommand& command, std::ostream& out, std::ostream& err, const pgsaveSetup& setup);

}  // namespace vorlitane
