// Undoing the latest write of a save made in this session: the bytes it
// replaced go back through editSave, the same lock, checks and safe
// replacement as any edit, and only over the bytes that write left.
#include <algorithm>
#include <utility>

#include "base/path.h"
#include "edit/edit_file.h"
#include "edit/save_replacement.h"
#include "report/change_lines.h"
#include "window/editor_commands.h"
#include "window/units_commands.h"

namespace vorlitane {

namespace {

// The change lines from the save as it is back to the bytes before its last
// write, and the bytes no field holds.
std::vector<std::string> undoLines(const std::string& saveName, const editStep& step, gameData& data) {
    const auto list = listChanges(step.after, step.before, data);
    if (!list) {
        return {saveName + ": cannot list the changes: " + list.err().text()};
    }
    std::vector<std::string> lines = changeLines(saveName, *list, data);
    if (list->otherBytes > 0) {
        lines.push_back(saveName + ": " + std::to_string(list->otherBytes) + " other bytes go back as they were");
    }
    return lines;
}

}  // namespace

std::string nothingToUndoText(const std::string& saveName) {
    return "There is no edit of " + saveName +
           " to undo: the edits made since the editor started can be undone, the latest first.";
}

std::string changedSinceEditText(const std::string& saveName) {
    return saveName +
           " has changed since its last edit here (the game or another program saved over it), so that edit is "
           "not undone and nothing was written. Its earlier edits can no longer be undone either; Restore the "
           "Original still puts back " +
           saveName + backupSuffix + ".";
}

std::string undoneText(const std::string& saveName, std::size_t stepsLeft) {
    std::string text = "Undone: " + saveName + " is as it was before its last edit.";
    if (stepsLeft > 0) {
        text += "\n\n" + std::to_string(stepsLeft) + (stepsLeft == 1 ? " earlier edit" : " earlier edits") +
                " can still be undone.";
    }
    return text;
}

void unitsEditor::undoLast(const std::string& path) {
    const auto savePath = savePathOrBox(path, undoFailedText);
    if (!savePath) {
        return;
    }
    const std::string saveName(lastPathElement(*savePath));
    const editStep* latest = history_.latest(*savePath);
    if (latest == nullptr) {
        screen_.infoBox(nothingToUndoText(saveName));
        return;
    }
    // A copy: while a box is open the main window may write and record more.
    const editStep step = *latest;
    // Only what the history holds may be dropped: a write recorded meanwhile
    // is the player's own and stays undoable.
    const auto changedSince = [&] {
        if (const editStep* now = history_.latest(*savePath); now != nullptr && now->after == step.after) {
            history_.forget(*savePath);
        }
        screen_.errorBox(changedSinceEditText(saveName));
        if (shown_.path == path) {
            reload();
        }
    };

    const auto current = files_.readFile(*savePath);
    if (!current) {
        screen_.errorBox(std::string(undoFailedText) + current.err().text());
        return;
    }
    if (*current != step.after) {
        changedSince();
        return;
    }
    const std::vector<std::string> lines = undoLines(saveName, step, data_);
    if (!screen_.askYesNo(
            previewText(saveName, lines, "This puts " + saveName + " back as it was before its last edit."))) {
        return;
    }
    const auto changes = static_cast<std::int64_t>(std::max<std::size_t>(lines.size(), 1));
    const saveTransform putBack = [&step, changes](std::span<const std::uint8_t> save,
                                                   gameData&) -> result<editedSave> {
        if (!std::equal(save.begin(), save.end(), step.after.begin(), step.after.end())) {
            return error(std::string(changedSinceShownText), errorCode::changedSinceShown);
        }
        return editedSave{step.before, changes};
    };
    const auto written = editSave(path, putBack, editMode::write, files_, data_);
    if (!written) {
        if (written.err().hasCode(errorCode::changedSinceShown)) {
            changedSince();
        } else {
            screen_.errorBox(std::string(undoFailedText) + written.err().text());
        }
        return;
    }
    history_.dropLatest(*savePath);
    showWrittenOrStatus(path);
    screen_.infoBox(undoneText(saveName, history_.steps(*savePath)));
}

}  // namespace vorlitane
