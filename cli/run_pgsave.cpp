#include "cli/run_pgsave.h"

#include <algorithm>

#include "base/path.h"
#include "cli/arguments.h"
#include "cli/info_table.h"
#include "edit/edit_file.h"
#include "savegame/validate.h"
#include "window/editor_commands.h"

namespace vorlitane {

namespace {

// The window's texts span lines (a message box's empty line before the backup
// name); on a console each file gets one line.
std::string oneLine(const std::string& text) {
    std::string line;
    bool inBreak = false;
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            inBreak = true;
            continue;
        }
        if (inBreak && !line.empty()) {
            line += ' ';
        }
        inBreak = false;
        line += c;
    }
    return line;
}

const editCommand& commandFor(editAction action) {
    const auto commands = editCommands();
    return *std::find_if(commands.begin(), commands.end(),
                         [action](const editCommand& command) { return command.action == action; });
}

void reportFailure(std::ostream& err, const std::string& path, const error& failure) {
    err << "pgsave: " << path << ": " << oneLine(failure.text()) << '\n' << std::flush;
}

// Reads the save once and validates those bytes, so that the summary and the
// table describe the same file contents. The errors are those of inspectSave.
int showInfo(const std::string& path, std::ostream& out, std::ostream& err, fileSystem& files, gameData& data) {
    const auto bytes = files.readFile(path);
    if (!bytes) {
        reportFailure(err, path, bytes.err());
        return exitSaveFailed;
    }
    const auto save = validateSave(*bytes, data);
    if (!save) {
        reportFailure(err, path, save.err());
        return exitSaveFailed;
    }
    out << summaryText(save->summary) << "\n\n" << unitTable(save->units, *bytes, data) << std::flush;
    return exitSuccess;
}

// A glob such as GAME.SV* takes the backups in too; editing one would lose
// the original it keeps.
bool isBackupName(const std::string& path) {
    const std::string upper = upperCaseAscii(path);
    return upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".BAK") == 0;
}

int editSaves(editAction action, const std::vector<std::string>& paths, std::ostream& out, std::ostream& err,
              fileSystem& files, gameData& data) {
    const editCommand& command = commandFor(action);
    int status = exitSuccess;
    for (const std::string& path : paths) {
        if (isBackupName(path)) {
            reportFailure(err, path, error("a backup (.bak) is never edited; edit the save beside it"));
            status = exitSaveFailed;
            continue;
        }
        const auto outcome = editSave(path, action, files, data);
        if (!outcome) {
            reportFailure(err, path, outcome.err());
            status = exitSaveFailed;
            continue;
        }
        // A link names the file that was changed, and its backup lies beside that file.
        const std::string subject = outcome->savePath == path ? path : path + " -> " + outcome->savePath;
        const std::string report = outcome->changes == 0 ? std::string(noChangesBoxText)
                                                         : editReport(command, outcome->changes, outcome->savePath);
        out << subject << ": " << oneLine(report) << '\n' << std::flush;
    }
    return status;
}

int runCommand(const pgsaveCommand& command, std::ostream& out, std::ostream& err, fileSystem& files, gameData& data) {
    switch (command.what) {
    case pgsaveCommand::kind::help:
        out << usageText() << std::flush;
        return exitSuccess;
    case pgsaveCommand::kind::version:
        out << "pgsave " << VORLITANE_VERSION << '\n' << std::flush;
        return exitSuccess;
    case pgsaveCommand::kind::info:
        return showInfo(command.saves.front(), out, err, files, data);
    case pgsaveCommand::kind::edit:
        break;
    }
    return editSaves(command.action, command.saves, out, err, files, data);
}

}  // namespace

int runPgsave(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, fileSystem& files,
              gameData& data) {
    const auto command = parseArguments(args);
    if (!command) {
        err << "pgsave: " << command.err().text() << "; try 'pgsave --help'\n" << std::flush;
        return exitUsage;
    }
    const int status = runCommand(*command, out, err, files, data);
    // Output that was lost (a full disk, a closed pipe) is no success.
    if (!out.good()) {
        err << "pgsave: cannot write the output\n" << std::flush;
        return exitSaveFailed;
    }
    return err.good() ? status : exitSaveFailed;
}

}  // namespace vorlitane
