#include "cli/save_commands.h"

#include "base/printable.h"
#include "cli/json_reports.h"
#include "report/change_lines.h"

namespace vorlitane {

void saveReader::reportFailure(const std::string& path, const error& failure) {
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

// A line break in a name inside a report becomes a blank too; printableName
// then escapes what remains.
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

std::string subjectOf(const std::string& path, const std::string& savePath) {
    return savePath == path ? path : path + " -> " + savePath;
}

void printSaveLines(const std::vector<std::string>& lines, std::ostream& out, bool json) {
    // JSON is escaped already.
    for (const std::string& line : lines) {
        out << (json ? line : printableName(line)) << '\n';
    }
    out << std::flush;
}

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

}  // namespace vorlitane
