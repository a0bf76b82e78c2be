#include "cli/run_pgsave.h"

#include <optional>

#include "base/path.h"
#include "base/printable.h"
#include "cli/arguments.h"
#include "cli/info_table.h"
#include "cli/json_reports.h"
#include "cli/make_editor.h"
#include "edit/change_list.h"
#include "edit/edit_file.h"
#include "edit/field_assignments.h"
#include "edit/restore_backup.h"
#include "edit/save_replacement.h"
#include "report/change_lines.h"
#include "report/reports.h"
#include "savegame/game_folder.h"
#include "savegame/validate.h"

namespace vorlitane {

namespace {

// The shared reports span lines (a message box's empty line before the backup
// name); on a console each file gets one line. A line break in a name inside
// a report becomes a blank too; printableName then escapes what remains.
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
    saveReader(std::ostream& out, std::ostream& err, fileSystem& files, gameData& data, bool standIn, bool json)
        : out_(out), err_(err), files_(files), data_(data), standIn_(standIn), json_(json) {}

    fileSystem& files() { return files_; }
    gameData& data() { return data_; }
    bool json() const { return json_; }

    // With --json the failure is also an object on the output, so that a
    // script reading it hears of every save.
    void reportFailure(const std::string& path, const error& failure) {
        if (json_) {
            out_ << errorJson(path, oneLine(failure.text())) << '\n' << std::flush;
        }
        err_ << "pgsave: " << printableName(path) << ": " << printableName(failure.text()) << '\n';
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
    std::ostream& out_;
    std::ostream& err_;
    fileSystem& files_;
    gameData& data_;
    bool standIn_;
    bool json_;
    bool hinted_ = false;
};

// Reads the save once and validates those bytes, so that the summary and the
// table describe the same file contents. The errors are those of inspectSave.
int showInfo(const std::string& path, std::ostream& out, saveReader& reader) {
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
    const auto save = validateSave(*bytes, reader.data());
    if (!save) {
        reader.reportFailure(path, save.err());
        return exitSaveFailed;
    }
    if (reader.json()) {
        out << infoJson(path, *save, *bytes, reader.data()) << '\n' << std::flush;
        return exitSuccess;
    }
    out << summaryText(save->summary) << "\n\n" << unitTable(save->units, *bytes, reader.data()) << std::flush;
    return exitSuccess;
}

// A link names the file that was changed, and its backup lies beside that file.
std::string subjectOf(const std::string& path, const std::string& savePath) {
    return savePath == path ? path : path + " -> " + savePath;
}

// Runs `step` on each save in turn: its lines go to `out`, its error (a
// backup that GAME.SV* took in among them) to the error stream. Status 1 when any
// save failed; the others are done all the same.
template <class Step>
int eachSave(const std::vector<std::string>& paths, std::ostream& out, saveReader& reader, Step step) {
    int status = exitSuccess;
    for (const std::string& path : paths) {
        const result<std::vector<std::string>> lines = step(path);
        if (!lines) {
            reader.reportFailure(path, lines.err());
            status = exitSaveFailed;
            continue;
        }
        // JSON is escaped already.
        for (const std::string& line : *lines) {
            out << (reader.json() ? line : printableName(line)) << '\n';
        }
        out << std::flush;
    }
    return status;
}

// What a run that changes saves prints for one: with --json one object;
// otherwise the change lines when they are asked for (a dry run, set), then
// the line of the whole save.
struct changedSave {
    std::string path;     // as given
    std::string subject;  // the path, or the link and the file it leads to
    const result<changeList>* list;
    bool written = false;
    std::optional<std::string> backup;
};

std::vector<std::string> changesText(const changedSave& save, bool listLines, const std::string& lastLine,
                                     saveReader& reader) {
    if (reader.json()) {
        return {changesJson(save.path, {save.list->ok() ? &**save.list : nullptr, save.written, save.backup, false})};
    }
    std::vector<std::string> lines;
    if (listLines && save.list->ok()) {
        lines = changeLines(save.subject, **save.list, reader.data());
    }
    lines.push_back(save.subject + ": " + lastLine);
    return lines;
}

saveTransform transformFor(const pgsaveCommand& command) {
    if (command.what == pgsaveCommand::kind::set) {
        return [&command](std::span<const std::uint8_t> save, gameData& data) {
            return assignFields(save, command.assignments, data);
        };
    }
    if (command.units) {
        return [&command](std::span<const std::uint8_t> save, gameData& data) {
            return transformSlots(save, command.action, *command.units, data);
        };
    }
    return [&command](std::span<const std::uint8_t> save, gameData& data) {
        return transformSave(save, command.action, data);
    };
}

std::string dryRunLine(std::int64_t changes) {
    return changes == 0 ? std::string(noChangesText)
                        : "Dry run: " + std::to_string(changes) + (changes == 1 ? " change" : " changes") +
                              " listed, nothing written.";
}

int editSaves(const pgsaveCommand& command, std::ostream& out, saveReader& reader) {
    const saveTransform transform = transformFor(command);
    const bool set = command.what == pgsaveCommand::kind::set;
    return eachSave(command.operands, out, reader, [&](const std::string& path) -> result<std::vector<std::string>> {
        const auto outcome = editSave(path, transform, command.dryRun ? editMode::dryRun : editMode::write,
                                      reader.files(), reader.data());
        if (!outcome) {
            return outcome.err();
        }
        const result<changeList> list = listChanges(outcome->before, outcome->after, reader.data());
        if (!list) {
            return list.err();
        }
        const std::string backup = outcome->savePath + backupSuffix;
        std::string lastLine;
        if (outcome->changes == 0) {
            lastLine = noChangesText;
        } else if (command.dryRun) {
            lastLine = dryRunLine(static_cast<std::int64_t>(list->changes.size()));
        } else if (set) {
            lastLine = oneLine(fieldsSetReport(outcome->changes, outcome->savePath));
        } else {
            lastLine = oneLine(editReport(command.action, outcome->changes, outcome->savePath));
        }
        const changedSave save{path, subjectOf(path, outcome->savePath), &list, outcome->written,
                               outcome->written ? std::optional(backup) : std::nullopt};
        return changesText(save, command.dryRun || set, lastLine, reader);
    });
}

int restoreSaves(const pgsaveCommand& command, std::ostream& out, saveReader& reader) {
    return eachSave(command.operands, out, reader, [&](const std::string& path) -> result<std::vector<std::string>> {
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

int diffSaves(const pgsaveCommand& command, std::ostream& out, saveReader& reader) {
    return eachSave(command.operands, out, reader, [&](const std::string& path) -> result<std::vector<std::string>> {
        const auto read = readSaveAndBackup(path, reader.files());
        if (!read) {
            return read.err();
        }
        const std::string backup = read->savePath + backupSuffix;
        const result<changeList> list = listChanges(read->backup, read->save, reader.data());
        if (!list) {
            return error::wrap("cannot compare with " + std::string(lastPathElement(backup)), list.err());
        }
        const std::string subject = subjectOf(path, read->savePath);
        if (reader.json()) {
            return std::vector<std::string>{changesJson(path, {&*list, false, backup, true})};
        }
        return diffLines(subject, *list, std::string(lastPathElement(backup)), reader.data());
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
    case pgsaveCommand::kind::set:
    case pgsaveCommand::kind::diff:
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
            err << "pgsave: " << printableName(*command.gameDataFolder) << ": " << printableName(read.err().text())
                << '\n'
                << std::flush;
            return exitUsage;
        }
        folder.emplace(std::move(*read));
        folderData.emplace(folder->files);
    }
    saveReader reader(out, err, setup.files, folderData ? *folderData : setup.builtinData,
                      !folderData && setup.builtinIsStandIn, command.json);
    switch (command.what) {
    case pgsaveCommand::kind::info:
        return showInfo(command.operands.front(), out, reader);
    case pgsaveCommand::kind::restore:
        return restoreSaves(command, out, reader);
    case pgsaveCommand::kind::diff:
        return diffSaves(command, out, reader);
    default:
        return editSaves(command, out, reader);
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
