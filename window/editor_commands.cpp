#include "window/editor_commands.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/path.h"
#include "edit/edit_file.h"

namespace vorlitane {

namespace {

constexpr std::array<editCommand, 7> commandTable{{
    {idSetPrestige, actionSetPrestige, "Prestige updated", reportForm::plain},
    {idHealToExperience, actionHealToExperience, "Units restored to experience-based strength", reportForm::count},
    {idHealToTen, actionHealToTen, "Units restored to strength 10", reportForm::count},
    {idGiveExperience, actionGiveExperience, "Unit experience set to 500", reportForm::count},
    {idRefuelRearm, actionRefuelRearm, "Units refuelled and rearmed", reportForm::count},
    {idReviveDestroyed, actionReviveDestroyed, "Current-scenario destroyed units revived", reportForm::count},
    {idResetTurn, actionResetTurn, "Current turn reset to 1", reportForm::plain},
}};

}  // namespace

std::span<const editCommand> editCommands() { return commandTable; }

const editCommand* findEditCommand(int controlId) {
    const auto found = std::find_if(commandTable.begin(), commandTable.end(),
                                    [controlId](const editCommand& command) { return command.controlId == controlId; });
    return found == commandTable.end() ? nullptr : &*found;
}

std::string summaryText(const saveSummary& summary) {
    return "Scenario " + std::to_string(summary.scenario) + ", turn " + std::to_string(summary.currentTurn) + "/" +
           std::to_string(summary.turnLimit) + ", " + std::to_string(summary.activeUnits) + " active, " +
           std::to_string(summary.destroyedUnits) + " destroyed.";
}

std::string statusText(bool saved, const saveSummary& summary) {
    return std::string(saved ? "Saved" : "Ready") + ": " + summaryText(summary);
}

std::string editReport(const editCommand& command, std::int64_t changes, std::string_view selectedPath) {
    std::string text(command.reportText);
    if (command.form == reportForm::count) {
        text += " (" + std::to_string(changes) + " units)";
    }
    text += ".\n\nOriginal backup: ";
    text += lastPathElement(selectedPath);
    text += backupSuffix;
    return text;
}

std::string fileSelectionFailedText(std::uint32_t dialogError) {
    return "File selection failed (Windows error " + std::to_string(dialogError) + ").";
}

editor::editor(editorScreen& screen, fileSystem& files, gameData& data) : screen_(screen), files_(files), data_(data) {}

void editor::browse() {
    fileChoice choice = screen_.chooseFile();
    if (choice.result == fileChoice::outcome::cancelled) {
        return;
    }
    if (choice.result == fileChoice::outcome::failed) {
        screen_.errorBox(fileSelectionFailedText(choice.dialogError));
        return;
    }
    const auto summary = inspectSave(choice.path, files_, data_);
    if (!summary) {
        screen_.errorBox(std::string(readFailedText) + summary.err().text());
        return;
    }
    selectedPath_ = std::move(choice.path);
    screen_.setPathText(selectedPath_);
    screen_.setStatusText(statusText(false, *summary));
}

void editor::executeAction(int controlId) {
    // Without a selection every edit button says the same, whatever its id.
    if (selectedPath_.empty()) {
        screen_.errorBox(std::string(noSelectionText));
        return;
    }
    const editCommand* command = findEditCommand(controlId);
    if (command == nullptr) {
        return;
    }
    const auto outcome = editSave(selectedPath_, command->action, files_, data_);
    if (!outcome) {
        screen_.errorBox(std::string(editFailedText) + outcome.err().text());
        return;
    }
    if (outcome->changes == 0) {
        screen_.setStatusText(std::string(noChangesStatusText));
        screen_.infoBox(std::string(noChangesBoxText));
        return;
    }
    // The save has been replaced; a failed re-read only costs the status line
    // its update, the user still learns what was written.
    if (const auto summary = inspectSave(selectedPath_, files_, data_)) {
        screen_.setStatusText(statusText(true, *summary));
    }
    // A linked save: the backup lies beside the file the link leads to.
    screen_.infoBox(editReport(*command, outcome->changes, outcome->savePath));
}

}  // namespace vorlitane
