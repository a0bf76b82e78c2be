#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "savegame/equipment_types.h"

// The modal window of the units window's "Change Equipment...": the types
// to choose from in a list sorted by a click on a column, and the pay box.
// What is offered and its price come from report/equipment_choice.h.
namespace vorlitane {

struct equipmentPick {
    std::int64_t typeID = 0;
    bool pay = false;
};

// Shows `types` in a window owned by `owner`, which stays disabled until OK
// or Cancel; the type chosen and whether to pay, nothing when cancelled.
// `priceOf` is the price the pay box names for a type.
std::optional<equipmentPick> chooseEquipment(HWND owner, std::vector<equipmentType> types,
                                             const std::function<std::int64_t(const equipmentType&)>& priceOf);

}  // namespace vorlitane
