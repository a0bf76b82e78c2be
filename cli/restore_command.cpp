// pgsave restore SAVE...: the one-time backup put back.
#include "base/path.h"
#include "cli/save_commands.h"
#include "edit/restore_backup.h"
#include "edit/save_replacement.h"

namespace vorlitane {

int restoreSaves(const pgsaveCommand& command, std::ostream& out, saveReader& reader) {
    return eachSave(command.operands, out, reader, [&](const std::string& path) -> saveLines {
        const auto restored =
            restoreBackup(path, reader.files(), reader.data(), command.dryRun ? editMode::dryRun : editMode::write);
        if (!restored) {
            return restored.err();
        }
        const std::string backupName = std::string(lastPathElement(restored->savePath)) + backupSuffix;
        // A missing save, or one of another length, has no field-by-field list.
        const result<changeList> list = restored->before.empty()
                                            ? result<changeList>(error("the save is missing"))
                                            : listChanges(restored->before, restored->after, reader.data());
        std::string lastLine;
        if (restored->outcome == restoreOutcome::alreadyTheBackup) {
            lastLine = "Already the same as " + backupName + "; nothing written.";
        } else if (command.dryRun) {
            lastLine = "Dry run: would restore from " + backupName +
                       (list ? "" : " (" + oneLine(list.err().text()) + ")") + ", nothing written.";
        } else {
            lastLine = "Restored from " + backupName + ".";
        }
        const changedSave save{path, subjectOf(path, restored->savePath), &list, restored->written,
                               restored->savePath + backupSuffix};
        return changesText(save, command.dryRun, lastLine, reader);
    });
}

}  // namespace vorlitane
