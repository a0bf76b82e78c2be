/*
 * Builds the sentences that report a save's state and the outcome of an edit. The wording of each
 * action sits in a constant table that editReport indexes by the action's value, and a
 * compile-time check keeps the two in step. Both edit reports end with the same line naming the
 * backup.
 */
#include "report/reports.h"

#include <array>

#include "base/path.h"
#include "edit/edit_file.h"

namespace vorlitane {

namespace {

// "plain" names no count, "count" gives it in parentheses.
enum class reportForm { plain, count };

// `action` serves only the order check below; editReport reads the other two fields.
struct actionReport {
    editAction action;
    std::string_view text;
    reportForm form;
};

// Indexed by the action.
constexpr std::array<actionReport, editActionCount> reportTable{{
    {actionSetPrestige, "Prestige updated", reportForm::plain},
    {actionHealToExperience, "Units restored to experience-based strength", reportForm::count},
    {actionHealToTen, "Units restored to strength 10", reportForm::count},
    {actionGiveExperience, "Unit experience set to 500", reportForm::count},
    {actionRefuelRearm, "Units refuelled and rearmed", reportForm::count},
    {actionReviveDestroyed, "Current-scenario destroyed units revived", reportForm::count},
    {actionResetTurn, "Current turn reset to 1", reportForm::plain},
}};

// Checks that row i describes action i. A row left out fails as well: the array then ends in a
// zeroed row, whose action 0 does not match its index.
constexpr bool inActionOrder() {
    for (std::size_t i = 0; i < reportTable.size(); ++i) {
        if (reportTable[i].action != static_cast<editAction>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(inActionOrder());

}  // namespace

std::string summaryText(const saveSummary& summary) {
    return "Scenario " + std::to_string(summary.scenario) + ", turn " + std::to_string(summary.currentTurn) + "/" +
           std::to_string(summary.turnLimit) + ", " + std::to_string(summary.activeUnits) + " active, " +
           std::to_string(summary.destroyedUnits) + " destroyed.";
}

namespace {

// Only the last element of the path is shown, with the backup suffix added.
std::string backupLine(std::string_view savePath) {
    return "Original backup: " + std::string(lastPathElement(savePath)) + backupSuffix;
}

}  // namespace

std::string editReport(editAction action, std::int64_t changes, std::string_view savePath) {
    // The index is not range-checked, so `action` must be one that has a row.
    const actionReport& report = reportTable[static_cast<std::size_t>(action)];
    std::string text(report.text);
    // For a plain report `changes` is ignored.
    if (report.form == reportForm::count) {
        text += " (" + std::to_string(changes) + " units)";
    }
    return text + ".\n\n" + backupLine(savePath);
}

std::string fieldsSetReport(std::int64_t changes, std::string_view savePath) {
    return "Fields set (" + std::to_string(changes) + ").\n\n" + backupLine(savePath);
}

}  // namespace vorlitane
