// pgsave diff SAVE...: what differs between each save and its backup.
#include "base/path.h"
#include "cli/json_reports.h"
#include "cli/save_commands.h"
#include "edit/restore_backup.h"
#include "edit/save_replacement.h"
#include "report/change_lines.h"

namespace vorlitane {

// Handles each save on its own: an error is returned as that path's result, and eachSave decides
// what follows from it.
int diffSaves(const pgsaveCommand& command, std::ostream& out, saveReader& reader) {
    return eachSave(command.operands, out, reader, [&](const std::string& path) -> saveLines {
        const auto read = readSaveAndBackup(path, reader.files());
        if (!read) {
            return read.err();
        }
        const std::string backup = read->savePath + backupSuffix;
        // The backup is the old side and the save the new one: strength 7 in the backup and 10 in
        // the save is a change from 7 to 10.
        const result<changeList> list = listChanges(read->backup, read->save, reader.data(path));
        if (!list) {
            return error::wrap("cannot compare with " + std::string(lastPathElement(backup)), list.err());
        }
        const std::string subject = subjectOf(path, read->savePath);
        if (reader.json()) {
            // The report borrows list by pointer, so its text has to be finished before this
            // lambda returns.
            return std::vector<std::string>{changesJson(path, {&*list, false, backup, true, reader.foundIn(path)})};
        }
        return diffLines(subject, *list, std::string(lastPathElement(backup)), reader.data(path));
    });
}

}  // namespace vorlitane
