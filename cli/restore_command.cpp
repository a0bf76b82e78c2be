// pgsave restore SAVE...: the one-time backup put back.
#include "base/path.h"
#include "cli/save_commands.h"
#include "edit/restore_backup.h"
#include "edit/save_replacement.h"

namespace vorlitane {

// Makes the same restoreBackup call for a real and a dry run, differing only in the mode, then
// words the outcome for each save; a returned error stands for that save's failure.
int restoreSaves(const pgsaveCommand& command, std::ostream& out, saveReader& reader) {
    return eachSave(command.operands, out, reader, [&](const std::string& path) -> saveLines {
        const auto restored =
            restoreBackup(path, reader.files(), reader.data(path), command.dryRun ? editMode::dryRun : editMode::write,
                          command.force ? laterPlay::discard : laterPlay::refuse);
        if (!restored) {
            // This is the refusal that --force lifts, so the hint is added here and other errors
            // pass unchanged.
            if (restored.err().hasCode(errorCode::laterPlay)) {
                return error(restored.err().text() + "; restore with --force to put the backup back all the same");
            }
            return restored.err();
        }
        const std::string backupName = std::string(lastPathElement(restored->savePath)) + backupSuffix;
        // A missing save, or one of another length, has no field-by-field list.
        const result<changeList> list = restored->before.empty()
                                            ? result<changeList>(error("the save is missing"))
                                            : listChanges(restored->before, restored->after, reader.data(path));
        std::string lastLine;
        // Tested before dryRun, so a dry run on a save that already matches says so too instead of
        // promising a restore.
        if (restored->outcome == restoreOutcome::alreadyTheBackup) {
            lastLine = "Already the same as " + backupName + "; nothing written.";
        } else if (command.dryRun) {
            // Without a list the reason is added, as in "would restore from X (the save is
            // missing), nothing written."
            lastLine = "Dry run: would restore from " + backupName +
                       (list ? "" : " (" + oneLine(list.err().text()) + ")") + ", nothing written.";
        } else {
            lastLine = "Restored from " + backupName + ".";
        }
        // As diff counts them: what the game wrote since goes too.
        const changedSave save{
            path, subjectOf(path, restored->savePath), &list, restored->written, restored->savePath + backupSuffix,
            true};
        // `save` holds the address of `list`, so the text must be made while both are alive.
        return changesText(save, command.dryRun, lastLine, reader);
    });
}

}  // namespace vorlitane
