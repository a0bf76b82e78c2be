#include "cli/run_pgsave.h"

#include <optional>

#include "base/path.h"
#include "cli/arguments.h"
#include "cli/info_table.h"
#include "cli/make_editor.h"
#include "edit/edit_file.h"
#include "edit/restore_backup.h"
#include "report/reports.h"
#include "savegame/game_folder.h"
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

// The game data a run reads saves with, and what it tells the player when a
// save does not match it.
class saveReader {
public:
    saveReader(std::ostream& err, fileSystem& files, gameData& data, bool standIn)
        : err_(err), files_(files), data_(data), standIn_(standIn) {}

    fileSystem& files() { return files_; }
    gameData& data() { return data_; }

    void reportFailure(const std::string& path, const error& failure) {
        err_ << "pgsave: " << path << ": " << oneLine(failure.text()) << '\n';
        // Real saves do not match the stand-in set: say why once, and how to
        // use the game's own files.
        if (standIn_ && !hinted_ && failure.hasCode(errorCode::invalidSave)) {
            err_ << "pgsave: this pgsave carries stand-in game data, which real saves do not match; "
                    "use --game-data FOLDER with your game's DAT folder\n";
            hinted_ = true;
        }
        err_ << std::flush;
    }

private:
    std::ostream& err_;
    fileSystem& files_;
    gameData& data_;
    bool standIn_;
    bool hinted_ = false;
};

// Reads the save once and validates those bytes, so that the summary and the
// table describe the same file contents. The errors are those of inspectSave.
int showInfo(const std::string& path, std::ostream& out, saveReader& reader) {
    const auto bytes = reader.files().readFile(path);
    if (!bytes) {
        reader.reportFailure(path, bytes.err());
        return exitSaveFailed;
    }
    const auto save = validateSave(*bytes, reader.data());
    if (!save) {
        reader.reportFailure(path, save.err());
        return exitSaveFailed;
    }
    out << summaryText(save->summary) << "\n\n" << unitTable(save->units, *bytes, reader.data()) << std::flush;
    return exitSuccess;
}

// A glob such as GAME.SV* takes the backups in too; editing one would lose
// the original it keeps.
bool isBackupName(const std::string& path) {
    const std::string upper = upperCaseAscii(path);
    return upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".BAK") == 0;
}

const error backupRefused("a backup (.bak) is never edited; edit the save beside it");

// A link names the file that was changed, and its backup lies beside that file.
std::string subjectOf(const std::string& path, const std::string& savePath) {
    return savePath == path ? path : path + " -> " + savePath;
}

// Runs `step` on each save in turn: its line goes to `out`, its error (and a
// backup named on the command line) to the error stream. Status 1 when any
// save failed; the others are done all the same.
template <class Step>
int eachSave(const std::vector<std::string>& paths, std::ostream& out, saveReader& reader, Step step) {
    int status = exitSuccess;
    for (const std::string& path : paths) {
        const result<std::string> line = isBackupName(path) ? result<std::string>(backupRefused) : step(path);
        if (!line) {
            reader.reportFailure(path, line.err());
            status = exitSaveFailed;
            continue;
        }
        out << *line << '\n' << std::flush;
    }
    return status;
}

int editSaves(editAction action, const std::vector<std::string>& paths, std::ostream& out, saveReader& reader) {
    return eachSave(paths, out, reader, [&](const std::string& path) -> result<std::string> {
        const auto outcome = editSave(path, action, reader.files(), reader.data());
        if (!outcome) {
            return outcome.err();
        }
        const std::string report = outcome->changes == 0 ? std::string(noChangesText)
                                                         : editReport(action, outcome->changes, outcome->savePath);
        return subjectOf(path, outcome->savePath) + ": " + oneLine(report);
    });
}

int restoreSaves(const std::vector<std::string>& paths, std::ostream& out, saveReader& reader) {
    return eachSave(paths, out, reader, [&](const std::string& path) -> result<std::string> {
        const auto restored = restoreBackup(path, reader.files(), reader.data());
        if (!restored) {
            return restored.err();
        }
        const std::string backup = std::string(lastPathElement(restored->savePath)) + backupSuffix;
        return subjectOf(path, restored->savePath) + ": " +
               (restored->outcome == restoreOutcome::restored ? "Restored from " + backup + "."
                                                              : "Already the same as " + backup + "; nothing written.");
    });
}

int runCommand(const pgsaveCommand& command, std::ostream& out, std::ostream& err, const pgsaveSetup& setup) {
    switch (command.what) {
    case pgsaveCommand::kind::help:
        out << usageText() << std::flush;
        return exitSuccess;
    case pgsaveCommand::kind::version:
        out << "pgsave " << VORLITANE_VERSION << "\nGame data built in: " << setup.builtinDescription << '\n'
            << std::flush;
        return command.fromEditor ? describeEditor(*command.fromEditor, out, err, setup.files) : exitSuccess;
    case pgsaveCommand::kind::makeEditor:
        return makeEditor(command.operands[0], command.operands[1], command.fromEditor.value_or(setup.defaultEditor),
                          out, err, setup.files);
    case pgsaveCommand::kind::info:
    case pgsaveCommand::kind::edit:
    case pgsaveCommand::kind::restore:
        break;
    }

    // The player's own files, checked before any save is touched.
    std::optional<gameFolder> folder;
    std::optional<gameData> folderData;
    if (!command.gameDataFolder && !setup.builtinCarriesData) {
        err << "pgsave: this pgsave carries no game data; give --game-data FOLDER with your game's folder, its CD "
               "or its DAT folder\n"
            << std::flush;
        return exitUsage;
    }
    if (command.gameDataFolder) {
        auto read = readGameFolder(*command.gameDataFolder, setup.files);
        if (!read) {
            err << "pgsave: " << *command.gameDataFolder << ": " << read.err().text() << '\n' << std::flush;
            return exitUsage;
        }
        folder.emplace(std::move(*read));
        folderData.emplace(folder->files);
    }
    saveReader reader(err, setup.files, folderData ? *folderData : setup.builtinData,
                      !folderData && setup.builtinIsStandIn);
    switch (command.what) {
    case pgsaveCommand::kind::info:
        return showInfo(command.operands.front(), out, reader);
    case pgsaveCommand::kind::restore:
        return restoreSaves(command.operands, out, reader);
    default:
        return editSaves(command.action, command.operands, out, reader);
    }
}

}  // namespace

int runPgsave(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const pgsaveSetup& setup) {
    const auto command = parseArguments(args);
    if (!command) {
        err << "pgsave: " << command.err().text() << "; try 'pgsave --help'\n" << std::flush;
        return exitUsage;
    }
    const int status = runCommand(*command, out, err, setup);
    // Output that was lost (a full disk, a closed pipe) is no success.
    if (!out.good()) {
        err << "pgsave: cannot write the output\n" << std::flush;
        return exitSaveFailed;
    }
    return err.good() ? status : exitSaveFailed;
}

}  // namespace vorlitane
