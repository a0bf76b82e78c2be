// pgsave ACTION SAVE... and pgsave set SAVE ASSIGNMENT...: both change saves
// through the one edit path, and differ only in what they apply and say.
#include "base/path.h"
#include "cli/assignment_text.h"
#include "cli/save_commands.h"
#include "edit/edit_file.h"
#include "edit/field_assignments.h"
#include "edit/save_replacement.h"
#include "report/reports.h"

namespace vorlitane {

namespace {

// Chooses the function that editSave applies to a save's bytes. The lambdas hold command by
// reference, so the command must outlive the returned transform; editSaves keeps to this by using
// it within its own call.
saveTransform transformFor(const pgsaveCommand& command) {
    if (command.what == pgsaveCommand::kind::set) {
        return [&command](std::span<const std::uint8_t> save, gameData& data) -> result<editedSave> {
            // Names of types are looked up in each save's own game data.
            const auto assignments = resolveAssignments(command.assignments, data);
            if (!assignments) {
                return assignments.err();
            }
            return assignFields(save, *assignments, data,
                                command.pay ? equipmentPayment::prestige : equipmentPayment::none);
        };
    }
    // Tests whether a list was given, not whether it has entries: an empty one still goes to
    // transformSlots and does not widen the edit to the whole save.
    if (command.units) {
        return [&command](std::span<const std::uint8_t> save, gameData& data) {
            return transformSlots(save, command.action, *command.units, data);
        };
    }
    return [&command](std::span<const std::uint8_t> save, gameData& data) {
        return transformSave(save, command.action, data);
    };
}

// One change reads "Dry run: 1 change listed, nothing written."
std::string dryRunLine(std::int64_t changes) {
    return changes == 0 ? std::string(noChangesText)
                        : "Dry run: " + std::to_string(changes) + (changes == 1 ? " change" : " changes") +
                              " listed, nothing written.";
}

}  // namespace

int editSaves(const pgsaveCommand& command, std::ostream& out, saveReader& reader) {
    const saveTransform transform = transformFor(command);
    const bool set = command.what == pgsaveCommand::kind::set;
    return eachSave(command.operands, out, reader, [&](const std::string& path) -> saveLines {
        const auto outcome = editSave(path, transform, command.dryRun ? editMode::dryRun : editMode::write,
                                      reader.files(), reader.data(path));
        if (!outcome) {
            return outcome.err();
        }
        // Compares the two images editSave hands back instead of reading files again, so a dry run
        // is listed in the same way as a real edit.
        const result<changeList> list = listChanges(outcome->before, outcome->after, reader.data(path));
        if (!list) {
            return list.err();
        }
        const std::string backup = outcome->savePath + backupSuffix;
        std::string lastLine;
        // Tested before dryRun, so an edit that changes nothing ends with the same line in both
        // modes.
        if (outcome->changes == 0) {
            lastLine = noChangesText;
        } else if (command.dryRun) {
            // Counts the listed changes, not outcome->changes, because the sentence speaks of what
            // is listed. The two numbers come from different places, which is why dryRunLine has
            // its own case for zero.
            lastLine = dryRunLine(static_cast<std::int64_t>(list->changes.size()));
        } else if (set) {
            lastLine = oneLine(fieldsSetReport(outcome->changes, outcome->savePath));
        } else {
            lastLine = oneLine(editReport(command.action, outcome->changes, outcome->savePath));
        }
        // Holds a pointer to list, which must live until changesText returns. The backup is named
        // only if the outcome says the save was written.
        const changedSave save{path, subjectOf(path, outcome->savePath), &list, outcome->written,
                               outcome->written ? std::optional(backup) : std::nullopt};
        return changesText(save, command.dryRun || set, lastLine, reader);
    });
}

}  // namespace vorlitane
