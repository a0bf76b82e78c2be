/*
 * Shows a save's units and carries out the commands and the restore chosen for them. Reading a
 * save fills shown_ with its path, bytes, rows and summary; a command becomes a transform over
 * save bytes, tried as a dry run, previewed as change lines, and written only after a yes. The
 * transform is tied to the shown bytes, so a save changed in the meantime is refused and the list
 * reloaded. Writes go into the undo history, and afterwards the list and the main window's status
 * line are brought up to date.
 */
#include "window/units_commands.h"

#include <algorithm>
#include <utility>

#include "base/path.h"
#include "base/printable.h"
#include "edit/edit_file.h"
#include "edit/restore_backup.h"
#include "edit/save_replacement.h"
#include "report/change_lines.h"
#include "report/equipment_table.h"
#include "report/reports.h"
#include "savegame/save_layout.h"
#include "window/editor_commands.h"
#include "window/unit_selection.h"

namespace vorlitane {

namespace {

// A whole number of at most nine digits, or "full" (none) where the field
// takes it.
result<std::optional<std::int64_t>> parseValue(std::string_view typed, assignedField field, std::int64_t turnLimit) {
    // The outer result carries a refusal to show the player, the inner optional the value: an
    // empty optional means "full". `accepted` only words the refusals; the range itself is not
    // checked in this function.
    const std::string text(trimWhiteSpace(typed));
    const std::string accepted = acceptedValues(field, turnLimit);
    if (text.empty()) {
        return error("type a value for " + std::string(fieldName(field)) + ": " + accepted);
    }
    // Has to come before the digit check, which would refuse the word. Upper-casing first lets
    // "full" and "Full" pass too.
    if ((field == assignedField::fuel || field == assignedField::ammo) && upperCaseAscii(text) == "FULL") {
        return std::optional<std::int64_t>{};
    }
    // Nine digits keep the value at 999999999 or less, so std::stoll cannot overflow. A sign, a
    // point or a space inside the text is refused: "12" passes, "-1" and "1 2" do not.
    if (text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return error("'" + text + "' is no value for " + std::string(fieldName(field)) + ": " + accepted);
    }
    return std::optional<std::int64_t>(std::stoll(text));
}

// Names an assignment in words, with the slot in front when there is one, such as "slot 12, "
// followed by the field's name and the trimmed value.
std::string assignmentText(std::optional<std::int64_t> slot, assignedField field, const std::string& value) {
    std::string text = slot ? "slot " + std::to_string(*slot) + ", " : std::string();
    return text + std::string(fieldName(field)) + " " + std::string(trimWhiteSpace(value));
}

// Builds the edit without touching a file. The returned transform owns copies of its slots and
// values, since it outlives this call and runs twice: once for the preview and once for the write.
result<saveTransform> transformFor(const unitsCommand& command, std::span<const std::int64_t> slots,
                                   std::int64_t turnLimit) {
    if (command.what == unitsCommand::kind::unitAction) {
        // `slots` is only a view, so the lambda captures this copy instead.
        std::vector<std::int64_t> chosen(slots.begin(), slots.end());
        const editAction action = command.action;
        return saveTransform([action, chosen](std::span<const std::uint8_t> save, gameData& data) {
            return transformSlots(save, action, chosen, data);
        });
    }
    if (command.what == unitsCommand::kind::equipment) {
        // Through assignFields, as pgsave's set SLOT.equipment=TYPE.
        std::vector<fieldAssignment> assignments;
        for (const std::int64_t slot : slots) {
            assignments.push_back({assignmentText(slot, assignedField::equipment, std::to_string(command.typeID)), slot,
                                   assignedField::equipment, command.typeID});
        }
        const auto payment = command.pay ? equipmentPayment::prestige : equipmentPayment::none;
        return saveTransform([assignments, payment](std::span<const std::uint8_t> save, gameData& data) {
            return assignFields(save, assignments, data, payment);
        });
    }
    auto value = parseValue(command.value, command.field, turnLimit);
    if (!value) {
        // Text that does not parse ends here, before the save is read again or a preview is shown.
        return std::move(value).err();
    }
    std::vector<fieldAssignment> assignments;
    if (command.what == unitsCommand::kind::saveField) {
        // A save-wide field is one assignment without a slot; the other fields get one assignment
        // per slot, all with the same value.
        assignments.push_back(
            {assignmentText(std::nullopt, command.field, command.value), std::nullopt, command.field, *value});
    } else {
        for (const std::int64_t slot : slots) {
            assignments.push_back({assignmentText(slot, command.field, command.value), slot, command.field, *value});
        }
    }
    return saveTransform([assignments](std::span<const std::uint8_t> save, gameData& data) {
        return assignFields(save, assignments, data);
    });
}

// `transform`, run only on the bytes the player was shown.
saveTransform onlyOnShown(saveTransform transform, std::vector<std::uint8_t> shown) {
    // Both the transform and the shown bytes are moved into the lambda, so the check holds even
    // when the list is reloaded in the meantime.
    return [transform = std::move(transform), shown = std::move(shown)](std::span<const std::uint8_t> save,
                                                                        gameData& data) -> result<editedSave> {
        // The form with four iterators also compares the lengths, so a save that has grown or
        // shrunk counts as changed. The error's own code is what lets run reload the list.
        if (!std::equal(save.begin(), save.end(), shown.begin(), shown.end())) {
            return error(std::string(changedSinceShownText), errorCode::changedSinceShown);
        }
        return transform(save, data);
    };
}

// The lines as a box shows them: escaped like pgsave's, and at most
// previewLineLimit of them.
std::string boxLines(std::span<const std::string> lines) {
    std::string text;
    // With three lines more than previewLineLimit, the box shows the first previewLineLimit and
    // then "... and 3 more."
    const std::size_t shown = std::min(lines.size(), previewLineLimit);
    for (std::size_t i = 0; i < shown; ++i) {
        text += printableName(lines[i]) + "\n";
    }
    if (lines.size() > shown) {
        text += "... and " + std::to_string(lines.size() - shown) + " more.\n";
    }
    return text;
}

std::string restoreQuestion(const std::string& saveName, const std::string& backupName,
                            std::span<const std::string> lines, bool beyondEdits) {
    std::string text = saveName + " differs from its original, " + backupName + ":\n\n" + boxLines(lines);
    // Play after the backup is lost by a restore as well, so the question must say so before the
    // player answers.
    if (beyondEdits) {
        text +=
            "\nThe save holds more than this editor's edits: the game has saved over it since the backup was "
            "made, and putting the original back loses that play too.\n";
    }
    return text + "\nPut the original back?";
}

}  // namespace

// `bytes` must be the very bytes `save` was validated from: the record offsets point into them,
// and fuel and ammunition are read straight from there.
std::vector<unitRow> unitRows(const validatedSave& save, std::span<const std::uint8_t> bytes, const gameData& data) {
    std::vector<unitRow> rows;
    rows.reserve(save.units.size());
    for (const unit& listed : save.units) {
        const auto record = bytes.subspan(static_cast<std::size_t>(listed.offset), layout::unitRecordSize);
        unitRow row;
        row.slot = listed.slot;
        row.cells = {std::to_string(listed.slot),
                     plainAscii(data.equipmentName(listed.typeID)),
                     std::to_string(listed.typeID),
                     std::to_string(listed.strength),
                     std::to_string(listed.experience),
                     std::to_string(record[layout::fuelByte]),
                     std::to_string(record[layout::ammunitionByte]),
                     listed.transportID == 0 ? std::string("-")
                                             : std::to_string(listed.transportID) + " " +
                                                   plainAscii(data.equipmentName(listed.transportID)),
                     listed.strength == 0 ? "destroyed" : "active",
                     equipmentCells(equipmentTypeOf(data, listed.typeID))[columnClass]};
        // The same test as the state column, strength 0, so that splitSelection sorts units the
        // way the list shows them.
        row.destroyed = listed.strength == 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Describes the range in words for messages; it checks nothing. Only the turn's upper end depends
// on the save, through turnLimit.
std::string acceptedValues(assignedField field, std::int64_t turnLimit) {
    switch (field) {
    case assignedField::strength:
        return "1 to " + std::to_string(maximumStrength);
    case assignedField::experience:
        return "0 to " + std::to_string(givenExperience);
    case assignedField::fuel:
    case assignedField::ammo:
        return "0 to full";
    case assignedField::prestige:
        return "0 to " + std::to_string(fullPrestige);
    case assignedField::turn:
        return "1 to " + std::to_string(turnLimit);
    case assignedField::equipment:
        return "a type of the unit's class";
    case assignedField::transport:
        return "a land transport, or none";
    }
    return {};
}

// The note, when there is one, gets a paragraph of its own between the change lines and the
// question.
std::string previewText(const std::string& saveName, std::span<const std::string> lines, const std::string& note) {
    return "These changes will be written to " + saveName + ":\n\n" + boxLines(lines) +
           (note.empty() ? std::string() : "\n" + note + "\n") + "\nWrite them?";
}

// Without a history from the caller the editor records into its own, and its steps are then shared
// with no other window.
unitsEditor::unitsEditor(unitsScreen& screen, fileSystem& files, gameData& data, undoHistory* history)
    : screen_(screen), files_(files), data_(data), history_(history != nullptr ? *history : ownHistory_) {}

// Reads and validates before it touches shown_, so on failure the earlier contents are still whole
// and the caller decides what becomes of them.
result<void> unitsEditor::read(const std::string& path) {
    auto bytes = files_.readFile(path);
    if (!bytes) {
        return std::move(bytes).err();
    }
    auto save = validateSave(*bytes, data_);
    if (!save) {
        return std::move(save).err();
    }
    const auto prestige = layout::prestigeOffset(bytes->size());
    shown_.path = path;
    shown_.summary = save->summary;
    // Prestige is stored in two bytes, low byte first: 0x2C followed by 0x01 gives 44 + 256 = 300.
    shown_.prestige = (*bytes)[prestige] | ((*bytes)[prestige + 1] << 8);
    shown_.rows = unitRows(*save, *bytes, data_);
    // Moved last, because the prestige and the rows above are still read from these bytes.
    shown_.bytes = std::move(*bytes);
    readFailure_.clear();
    screen_.show(shown_);
    return {};
}

// A save that cannot be read gets a box and leaves the list as it was, unlike follow, which
// empties it.
bool unitsEditor::open(const std::string& path) {
    if (path.empty()) {
        screen_.errorBox(std::string(noSelectionText));
        return false;
    }
    if (auto opened = read(path); !opened) {
        screen_.errorBox(std::string(readFailedText) + opened.err().text());
        return false;
    }
    return true;
}

void unitsEditor::follow(const std::string& path) {
    if (path.empty()) {
        return;
    }
    if (auto opened = read(path); !opened) {
        // What is listed is no longer the save: nothing of it stays to act on.
        shown_ = {};
        // The path is kept although the rest is cleared: reload can then try the same save again,
        // and run reports the stored failure instead of a missing selection.
        shown_.path = path;
        readFailure_ = opened.err().text();
        screen_.showReadFailure(path, std::string(readFailedText) + readFailure_);
    }
}

void unitsEditor::reload() {
    if (!shown_.path.empty()) {
        // Passes a copy, because follow clears shown_ on failure and would otherwise wipe its own
        // argument before using it.
        follow(std::string(shown_.path));
    }
}

void unitsEditor::showWritten() {
    // The list shows the save as it is on disk now; a failed read costs the
    // status line its update, as after a button.
    follow(std::string(shown_.path));
    // follow has just set or cleared readFailure_, so an empty text means the summary is fresh
    // from the disk.
    if (readFailure_.empty()) {
        screen_.setMainStatus(statusText(true, shown_.summary));
    }
}

void unitsEditor::showWrittenOrStatus(const std::string& path) {
    if (shown_.path == path) {
        showWritten();
    } else if (const auto summary = inspectSave(path, files_, data_)) {
        // The list shows another save, so it stays as it is and only the status line is updated
        // from this one. If the save cannot be inspected, the status line keeps its text.
        screen_.setMainStatus(statusText(true, *summary));
    }
}

// Works in a fixed order: refuse what cannot run, keep the slots the command applies to, build the
// transform, try it, ask, write, record, refresh. The file stays untouched until the player has
// said yes.
void unitsEditor::run(const unitsCommand& command, std::span<const std::int64_t> slots) {
    if (shown_.path.empty()) {
        screen_.errorBox(std::string(noSelectionText));
        return;
    }
    // After a failed read there are no rows or bytes to act on, so the command stops with the
    // reason for that failure.
    if (!readFailure_.empty()) {
        screen_.errorBox(std::string(readFailedText) + readFailure_);
        return;
    }
    if (command.what != unitsCommand::kind::saveField && slots.empty()) {
        screen_.infoBox(std::string(noUnitsSelectedText));
        return;
    }
    const selectionParts parts = splitSelection(shown_.rows, slots, unitsTakenBy(command));
    // The save-wide fields are let through here, since for them the split leaves `applies` empty
    // by design.
    if (command.what != unitsCommand::kind::saveField && parts.applies.empty()) {
        screen_.infoBox(noneAppliesText(parts.taken));
        return;
    }
    auto transform = transformFor(command, parts.applies, shown_.summary.turnLimit);
    if (!transform) {
        screen_.errorBox(std::string(editFailedText) + transform.err().text());
        return;
    }
    // Copies: a box below may let the main window reload what is shown.
    const std::string path = shown_.path;
    // One guarded transform serves both the dry run and the write, so the write also fails if the
    // save changed while the question was open.
    const saveTransform guarded = onlyOnShown(std::move(*transform), shown_.bytes);
    const auto failed = [&](const error& failure) {
        screen_.errorBox(failure.code() == errorCode::isBackup ? std::string(backupChosenText)
                                                               : std::string(editFailedText) + failure.text());
        // Reloads only when the list still shows the same save; the player may have moved on to
        // another while a box was open.
        if (failure.hasCode(errorCode::changedSinceShown) && shown_.path == path) {
            reload();
        }
    };

    // The dry run gives the bytes before and after, from which the preview's lines are made.
    const auto preview = editSave(path, guarded, editMode::dryRun, files_, data_);
    if (!preview) {
        failed(preview.err());
        return;
    }
    // Setting values the units already have ends here, without a question or an undo step.
    if (preview->changes == 0) {
        screen_.setMainStatus(std::string(noChangesStatusText));
        screen_.infoBox(std::string(noChangesText));
        return;
    }
    const auto list = listChanges(preview->before, preview->after, data_);
    if (!list) {
        screen_.errorBox(std::string(editFailedText) + list.err().text());
        return;
    }
    const std::string saveName(lastPathElement(path));
    if (!screen_.askYesNo(previewText(saveName, changeLines(saveName, *list, data_), leftAloneText(parts)))) {
        return;
    }
    const auto written = editSave(path, guarded, editMode::write, files_, data_);
    if (!written) {
        failed(written.err());
        return;
    }
    if (written->written) {
        // Filed under the path that was written, which can differ from the selected one when that
        // is a link. Undo has to look it up by the same path.
        history_.record(written->savePath, written->before, written->after);
    }
    // Refreshes the list before the report appears, so the player sees the new values behind the
    // box.
    if (shown_.path == path) {
        showWritten();
    }
    screen_.infoBox(command.what == unitsCommand::kind::unitAction
                        ? editReport(command.action, written->changes, written->savePath)
                        : fieldsSetReport(written->changes, written->savePath));
}

// Turns the selected path into the save's own path, or shows the reason in a box and returns
// nothing; a caller that gets nothing has no more to report.
std::optional<std::string> unitsEditor::savePathOrBox(const std::string& path, std::string_view failedText) {
    if (path.empty()) {
        screen_.errorBox(std::string(noSelectionText));
        return std::nullopt;
    }
    auto savePath = resolveSave(path, files_);
    if (!savePath) {
        screen_.errorBox(savePath.err().code() == errorCode::isBackup
                             ? std::string(backupChosenText)
                             : std::string(failedText) + savePath.err().text());
        return std::nullopt;
    }
    return std::move(*savePath);
}

void unitsEditor::restoreOriginal(const std::string& path) {
    const auto savePath = savePathOrBox(path, restoreFailedText);
    if (!savePath) {
        return;
    }
    const std::string saveName(lastPathElement(*savePath));
    const std::string backupName = saveName + backupSuffix;
    // Only a backup that does not exist gets this explanation. Another failure to look at it falls
    // through to the read below, which reports it as an error.
    if (const auto backup = files_.readInfo(*savePath + backupSuffix);
        !backup && backup.err().code() == errorCode::notFound) {
        screen_.infoBox("There is no backup of " + saveName + " to put back: the editor keeps the original as " +
                        backupName + " from the first edit that changes the save, and this save has none.");
        return;
    }
    const auto read = readSaveAndBackup(path, files_);
    if (!read) {
        screen_.errorBox(std::string(restoreFailedText) + read.err().text());
        return;
    }
    // Compares whole files, so a difference in a single byte still leads to the question.
    if (read->save == read->backup) {
        screen_.infoBox(saveName + " is already the same as " + backupName + "; there is nothing to put back.");
        return;
    }
    const auto list = listChanges(read->backup, read->save, data_);
    // A comparison that fails becomes a line of the question instead of ending the restore: a save
    // too damaged to compare can still have its original put back.
    const std::vector<std::string> lines =
        list ? diffLines(saveName, *list, backupName, data_)
             : std::vector<std::string>{saveName + ": cannot compare with " + backupName + ": " + list.err().text()};
    if (!screen_.askYesNo(restoreQuestion(saveName, backupName, lines,
                                          playSinceBackup(read->save, read->backup, data_).has_value()))) {
        return;
    }
    // Later play may be discarded because the question has already named that loss. The save's
    // bytes as read for the question go along, so a change made since then can be recognised and
    // refused.
    const auto restored =
        restoreBackup(path, files_, data_, editMode::write, laterPlay::discard, std::span(read->save));
    if (!restored) {
        screen_.errorBox(std::string(restoreFailedText) + restored.err().text());
        if (restored.err().hasCode(errorCode::changedSinceShown) && shown_.path == path) {
            reload();
        }
        return;
    }
    // A restore with no bytes from before is left out of the history, as undoing it would have
    // nothing to put back.
    if (restored->written && !restored->before.empty()) {
        history_.record(restored->savePath, restored->before, restored->after);
    }
    showWrittenOrStatus(path);
    screen_.infoBox("Restored from " + backupName + ".");
}

}  // namespace vorlitane
