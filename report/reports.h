#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "edit/edit_actions.h"
#include "savegame/validate.h"

// What the editor window and pgsave tell the user about a save and an edit,
// in the same words: the window shows these texts in its status line and
// boxes, pgsave prints them.
namespace vorlitane {

// The report of an edit that found every value already set.
inline constexpr std::string_view noChangesText = "No changes needed.";

// "Scenario 5, turn 4/12, 20 active, 3 destroyed."
std::string summaryText(const saveSummary& summary);

// The report of an edit that changed the save at `savePath`, over two lines:
// "Units restored to strength 10 (4 units).\n\nOriginal backup: GAME.SV1.bak".
// The backup is named by the save's file name. `action` is one of the seven.
std::string editReport(editAction action, std::int64_t changes, std::string_view savePath);

// The report of single values set by hand:
// "Fields set (3).\n\nOriginal backup: GAME.SV1.bak".
std::string fieldsSetReport(std::int64_t changes, std::string_view savePath);

}  // namespace vorlitane
