#include "window/editor_commands.h"

#include <algorithm>
#include <array>
#include <utility>

#include "edit/edit_file.h"
#include "edit/save_replacement.h"
#include "report/reports.h"
#include "window/control_ids.h"

namespace vorlitane {

namespace {

constexpr std::array<editCommand, 7> commandTable{{
    {idSetPrestige, actionSetPrestige},
    {idHealToExperience, actionHealToExperience},
    {idHealToTen, actionHealToTen},
    {idGiveExperience, actionGiveExperience},
    {idRefuelRearm, actionRefuelRearm},
    {idReviveDestroyed, actionReviveDestroyed},
    {idResetTurn, actionResetTurn},
}};

}  // namespace

std::span<const editCommand> editCommands() { return commandTable; }

const editCommand* findEditCommand(int controlId) {
    const auto found = std::find_if(commandTable.begin(), commandTable.end(),
                                    [controlId](const editCommand& command) { return command.controlId == controlId; });
    return found == commandTable.end() ? nullptr : &*found;
}

std::string statusText(bool saved, const saveSummary& summary) {
    return std::string(saved ? "Saved" : "Ready") + ": " + summaryText(summary);
}

editor::editor(editorScreen& screen, fileSystem& files, gameData& data, undoHistory* history)
    : screen_(screen), files_(files), data_(data), history_(history) {}

void editor::browse() {
    fileChoice choice = screen_.chooseFile();
    if (choice.result == fileChoice::outcome::cancelled) {
        return;
    }
    if (choice.result == fileChoice::outcome::failed) {
        screen_.errorBox(fileSelectionFailedText(choice.failure));
        return;
    }
    // The dialog's GAME.SV* lists the backups too; the edit would refuse one,
    // so it is not taken as the selection.
    if (const auto save = resolveSave(choice.path, files_); !save && save.err().code() == errorCode::isBackup) {
        screen_.errorBox(std::string(backupChosenText));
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
        // The selection may have become a backup since (a link changed).
        screen_.errorBox(outcome.err().code() == errorCode::isBackup
                             ? std::string(backupChosenText)
                             : std::string(editFailedText) + outcome.err().text());
        return;
    }
    if (outcome->changes == 0) {
        screen_.setStatusText(std::string(noChangesStatusText));
        screen_.infoBox(std::string(noChangesText));
        return;
    }
    if (history_ != nullptr && outcome->written) {
        history_->record(outcome->savePath, outcome->before, outcome->after);
    }
    // The save has been replaced; a failed re-read only costs the status line
    // its update, the user still learns what was written.
    if (const auto summary = inspectSave(selectedPath_, files_, data_)) {
        screen_.setStatusText(statusText(true, *summary));
    }
    // A linked save: the backup lies beside the file the link leads to.
    screen_.infoBox(editReport(command->action, outcome->changes, outcome->savePath));
}

}  // namespace vorlitane
