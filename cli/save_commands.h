#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/arguments.h"
#include "cli/run_pgsave.h"
#include "edit/change_list.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"

// What pgsave's commands on saves share: the game data they read with, the
// printing of a failed save, and the loop over the saves of one command line.
// Each command's own flow lives in a file of its own (info_command.cpp,
// edit_command.cpp, restore_command.cpp, diff_command.cpp).
namespace vorlitane {

// The game data a run reads saves with, and what it tells the player when a
// save does not match it.
class saveReader {
public:
    saveReader(std::ostream& out, std::ostream& err, fileSystem& files, gameData& data, bool standIn, bool json)
        : out_(out), err_(err), files_(files), data_(data), standIn_(standIn), json_(json) {}

    fileSystem& files() { return files_; }
    bool json() const { return json_; }

    // The game data of the save at `path`: what the run was given, or what
    // was found beside that save (foundIn then names the folder).
    gameData& data(const std::string& path);
    const std::string* foundIn(const std::string& path) const;
    void useBeside(const std::string& path, gameData& data, const std::string& dataFolder);

    // One line on the error stream; with --json also an object on the
    // output, so that a script reading it hears of every save.
    void reportFailure(const std::string& path, const error& failure);

private:
    std::ostream& out_;
    std::ostream& err_;
    fileSystem& files_;
    gameData& data_;
    bool standIn_;
    bool json_;
    bool hinted_ = false;
    struct beside {
        gameData* data;
        std::string folder;
    };
    std::map<std::string, beside> beside_;  // by the save's path as given
};

// The shared reports span lines (a message box's empty line before the backup
// name); on a console each file gets one line.
std::string oneLine(const std::string& text);

// A link names the file that was changed, and its backup lies beside that file.
std::string subjectOf(const std::string& path, const std::string& savePath);

// The line of diff and of a restore's dry run for bytes that differ outside
// the listed fields.
std::string otherBytesLine(const std::string& subject, std::int64_t otherBytes);

// The lines one save gives, or why it failed.
using saveLines = result<std::vector<std::string>>;

// Runs `step` on each save in turn: its lines go to `out`, its error (a
// backup that GAME.SV* took in among them) to the error stream. Status 1 when any
// save failed; the others are done all the same.
void printSaveLines(const std::vector<std::string>& lines, std::ostream& out, bool json);
template <class Step>
int eachSave(const std::vector<std::string>& paths, std::ostream& out, saveReader& reader, Step step) {
    int status = exitSuccess;
    for (const std::string& path : paths) {
        const saveLines lines = step(path);
        if (!lines) {
            reader.reportFailure(path, lines.err());
            status = exitSaveFailed;
            continue;
        }
        printSaveLines(*lines, out, reader.json());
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
    bool withOtherBytes = false;  // the list counts the bytes outside the fields too
};
std::vector<std::string> changesText(const changedSave& save, bool listLines, const std::string& lastLine,
                                     saveReader& reader);

// The commands, each over the saves of `command`.
int showInfo(const pgsaveCommand& command, std::ostream& out, saveReader& reader);
int editSaves(const pgsaveCommand& command, std::ostream& out, saveReader& reader);
int restoreSaves(const pgsaveCommand& command, std::ostream& out, saveReader& reader);
int diffSaves(const pgsaveCommand& command, std::ostream& out, saveReader& reader);

}  // namespace vorlitane
