#include "cli/run_pgsave.h"

#include "cli/arguments.h"
#include "cli/info_table.h"
#include "edit/edit_file.h"
#include "report/reports.h"
#include "savegame/validate.h"

namespace vorlitane {

namespace {

// The shared reports span lines (a message box's empty line before the backup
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

int editSaves(editAction action, const std::vector<std::string>& paths, std::ostream& out, std::ostream& err,
              fileSystem& files, gameData& data) {
    int status = exitSuccess;
    for (const std::string& path : paths) {
        const auto changes = editFile(path, action, files, data);
        if (!changes) {
            reportFailure(err, path, changes.err());
            status = exitSaveFailed;
            continue;
        }
        const std::string report = *changes == 0 ? std::string(noChangesText) : editReport(action, *changes, path);
        out << path << ": " << oneLine(report) << '\n' << std::flush;
    }
    return status;
}

}  // namespace

int runPgsave(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, fileSystem& files,
              gameData& data) {
    const auto command = parseArguments(args);
    if (!command) {
        err << "pgsave: " << command.err().text() << "; try 'pgsave --help'\n" << std::flush;
        return exitUsage;
    }
    switch (command->what) {
    case pgsaveCommand::kind::help:
        out << usageText() << std::flush;
        return exitSuccess;
    case pgsaveCommand::kind::version:
        out << "pgsave " << VORLITANE_VERSION << '\n' << std::flush;
        return exitSuccess;
    case pgsaveCommand::kind::info:
        return showInfo(command->saves.front(), out, err, files, data);
    case pgsaveCommand::kind::edit:
        break;
    }
    return editSaves(command->action, command->saves, out, err, files, data);
}

}  // namespace vorlitane
