/*
 * Picks the game data each save is read with and shapes what the save commands print. A save with
 * an entry in beside_ uses the data noted there and the rest use the run's own, so useBeside has
 * to come before data or foundIn is asked about that path. Failures leave through reportFailure;
 * results are built by changesText, and printSaveLines writes them out.
 */
#include "cli/save_commands.h"

#include "base/printable.h"
#include "cli/json_reports.h"
#include "report/change_lines.h"

namespace vorlitane {

gameData& saveReader::data(const std::string& path) {
    const auto found = beside_.find(path);
    return found == beside_.end() ? data_ : *found->second.data;
}

const std::string* saveReader::foundIn(const std::string& path) const {
    const auto found = beside_.find(path);
    return found == beside_.end() ? nullptr : &found->second.folder;
}

void saveReader::useBeside(const std::string& path, gameData& data, const std::string& dataFolder) {
    // The entry keeps a pointer and owns nothing, so the data must outlive every read made through
    // it. A second call for the same path replaces the first entry.
    beside_.insert_or_assign(path, beside{&data, dataFolder});
}

void saveReader::reportFailure(const std::string& path, const error& failure) {
    if (json_) {
        out_ << errorJson(path, oneLine(failure.text()), foundIn(path)) << '\n' << std::flush;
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
            // A break only sets a flag; the blank is added when the next ordinary character comes.
            // So a, CR, LF, LF, b gives "a b", and breaks at either end of the text leave nothing.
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

std::string otherBytesLine(const std::string& subject, std::int64_t otherBytes) {
    return subject + ": " + std::to_string(otherBytes) +
           " other bytes differ, which no edit of this program writes (the game saved over it since?)";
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
        // A failed list is passed on as a null pointer, and lastLine is not used in this form.
        return {changesJson(save.path, {save.list->ok() ? &**save.list : nullptr, save.written, save.backup,
                                        save.withOtherBytes, reader.foundIn(save.path)})};
    }
    std::vector<std::string> lines;
    if (listLines && save.list->ok()) {
        // The lookup goes by the path as given, which is the key in beside_; subject may hold a
        // link's arrow and would find nothing.
        lines = changeLines(save.subject, **save.list, reader.data(save.path));
        if (save.withOtherBytes && (*save.list)->otherBytes > 0) {
            lines.push_back(otherBytesLine(save.subject, (*save.list)->otherBytes));
        }
    }
    lines.push_back(save.subject + ": " + lastLine);
    return lines;
}

}  // namespace vorlitane
