// pgsave info SAVE: the summary line and the table of current units.
#include "base/path.h"
#include "cli/info_table.h"
#include "cli/json_reports.h"
#include "cli/save_commands.h"
#include "edit/save_replacement.h"
#include "report/reports.h"
#include "savegame/validate.h"

namespace vorlitane {

// Reads the save once and validates those bytes, so that the summary and the
// table describe the same file contents. The errors are those of inspectSave.
int showInfo(const pgsaveCommand& command, std::ostream& out, saveReader& reader) {
    const std::string& path = command.operands.front();
    // A blank name is refused in the words an edit uses.
    if (trimWhiteSpace(path).empty()) {
        reader.reportFailure(path, error(std::string(noSaveSelectedText)));
        return exitSaveFailed;
    }
    const auto bytes = reader.files().readFile(path);
    if (!bytes) {
        reader.reportFailure(path, bytes.err());
        return exitSaveFailed;
    }
    const auto save = validateSave(*bytes, reader.data(path));
    if (!save) {
        reader.reportFailure(path, save.err());
        return exitSaveFailed;
    }
    if (reader.json()) {
        out << infoJson(path, *save, *bytes, reader.data(path), reader.foundIn(path)) << '\n' << std::flush;
        return exitSuccess;
    }
    out << summaryText(save->summary) << "\n\n" << unitTable(save->units, *bytes, reader.data(path)) << std::flush;
    return exitSuccess;
}

}  // namespace vorlitane
