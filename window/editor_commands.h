#pragma once

#include <span>
#include <string>
#include <string_view>

#include "edit/edit_actions.h"
#include "gui/dialogs.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"
#include "savegame/validate.h"
#include "window/undo_history.h"

// What the editor window decides, kept free of Windows so that it can be
// tested anywhere: the Win32 side only shows what `editor` tells it to.
namespace vorlitane {

inline constexpr std::string_view noSelectionText = "Select a saved game first using Browse.";
inline constexpr std::string_view readFailedText = "Could not read this save file:\n";
inline constexpr std::string_view editFailedText = "Could not edit the saved game:\n";
inline constexpr std::string_view noChangesStatusText = "No changes needed; the save is already set.";
inline constexpr std::string_view backupChosenText =
    "This file is the backup the editor keeps of a save (.bak), and it is never edited.\n"
    "Choose the save beside it; the backup stays as it is.";

// An edit button and the action it runs; the box after the edit shows the
// action's report (report/reports.h).
struct editCommand {
    int controlId;
    editAction action;
};

// The seven edit commands in id order.
std::span<const editCommand> editCommands();
// nullptr for an id that is no edit command.
const editCommand* findEditCommand(int controlId);

// "Ready: Scenario 5, turn 4/12, 20 active, 3 destroyed." ("Saved: ..." after
// an edit rewrote the save).
std::string statusText(bool saved, const saveSummary& summary);

// The window side as the commands see it: two message boxes, the two texts
// that change, and the file dialog. All calls are synchronous.
class editorScreen {
public:
    virtual ~editorScreen() = default;
    virtual void infoBox(const std::string& text) = 0;
    virtual void errorBox(const std::string& text) = 0;
    virtual void setPathText(const std::string& text) = 0;
    virtual void setStatusText(const std::string& text) = 0;
    virtual fileChoice chooseFile() = 0;
};

// The editor's state, the selected save, and the two commands that change it
// or the save: Browse and the edit buttons.
class editor {
public:
    // Each write is recorded in `history` when one is given, for the undo.
    explicit editor(editorScreen& screen, fileSystem& files = systemFileSystem(), gameData& data = builtinGameData(),
                    undoHistory* history = nullptr);

    // Lets the user choose a save; only a save that validates becomes the
    // selection.
    void browse();
    // Runs the edit command of `controlId` on the selected save; ids that are
    // no edit command do nothing.
    void executeAction(int controlId);

    // Empty until a chosen save validated; never cleared afterwards.
    const std::string& selectedPath() const { return selectedPath_; }

private:
    editorScreen& screen_;
    fileSystem& files_;
    gameData& data_;
    undoHistory* history_;
    std::string selectedPath_;
};

}  // namespace vorlitane
