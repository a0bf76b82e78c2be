#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "edit/change_list.h"
#include "edit/edit_actions.h"
#include "edit/field_assignments.h"
#include "platform/file_system.h"
#include "savegame/game_data.h"
#include "savegame/validate.h"
#include "window/undo_history.h"

// What the units window decides, free of Windows like editor_commands: the
// rows it lists, what a command will change, what it asks before writing and
// what it shows afterwards. Every write goes through editSave, assignFields
// and restoreBackup, the path the main window's buttons and pgsave take.
namespace vorlitane {

inline constexpr std::size_t unitColumnCount = 10;
// As `pgsave info` shows a unit, and its equipment's class as `pgsave equipment` names it.
inline constexpr std::array<std::string_view, unitColumnCount> unitColumnTitles{
    "Slot", "Equipment", "Type", "Strength", "Experience", "Fuel", "Ammo", "Transport", "State", "Class"};

struct unitRow {
    std::int64_t slot = 0;
    std::array<std::string, unitColumnCount> cells;
    bool destroyed = false;

    friend bool operator==(const unitRow&, const unitRow&) = default;
};

// One row per current unit, by slot; `bytes` are those `save` was read from.
std::vector<unitRow> unitRows(const validatedSave& save, std::span<const std::uint8_t> bytes, const gameData& data);

// The save as the window shows it, read from disk in one go.
struct shownSave {
    std::string path;  // the selection, as the main window holds it
    std::vector<std::uint8_t> bytes;
    saveSummary summary;
    std::int64_t prestige = 0;
    std::vector<unitRow> rows;
};

// What a command of the units window does.
struct unitsCommand {
    enum class kind { unitAction, unitField, saveField, equipment };

    kind what = kind::unitAction;
    editAction action = actionHealToTen;            // unitAction
    assignedField field = assignedField::strength;  // unitField, saveField
    std::string value;                              // as typed: a whole number, or "full" for fuel and ammo

    static unitsCommand unitAction(editAction action) { return {kind::unitAction, action, {}, {}}; }
    static unitsCommand unitField(assignedField field, std::string value) {
        return {kind::unitField, {}, field, std::move(value)};
    }
    static unitsCommand saveField(assignedField field, std::string value) {
        return {kind::saveField, {}, field, std::move(value)};
    }

    // The selected units changed into equipment type `typeID`, paid for in
    // prestige when `pay` is true.
    std::int64_t typeID = 0;  // equipment
    bool pay = false;         // equipment
    static unitsCommand equipment(std::int64_t typeID, bool pay) {
        unitsCommand command{kind::equipment, {}, assignedField::equipment, {}};
        command.typeID = typeID;
        command.pay = pay;
        return command;
    }
};

// The five per-unit actions of the window, in its order.
inline constexpr std::array<editAction, 5> unitActions{actionHealToExperience, actionHealToTen, actionGiveExperience,
                                                       actionRefuelRearm, actionReviveDestroyed};

// The field's accepted values as the window names them beside its box:
// "1 to 15", "0 to full"; turn needs the scenario's turn limit.
std::string acceptedValues(assignedField field, std::int64_t turnLimit);

inline constexpr std::string_view noUnitsSelectedText = "Select one or more units in the list first.";
inline constexpr std::string_view restoreFailedText = "Could not restore the original:\n";
inline constexpr std::string_view undoFailedText = "Could not undo the last edit:\n";
// The boxes of the undo.
std::string nothingToUndoText(const std::string& saveName);
std::string changedSinceEditText(const std::string& saveName);
std::string undoneText(const std::string& saveName, std::size_t stepsLeft);
// Boxes longer than this lose their buttons below the screen's edge.
inline constexpr std::size_t previewLineLimit = 30;

// The preview's question, over the change lines of a dry run; `note`, when
// not empty, is a sentence after the lines.
std::string previewText(const std::string& saveName, std::span<const std::string> lines, const std::string& note = "");

// The window side as the units commands see it. All calls are synchronous.
class unitsScreen {
public:
    virtual ~unitsScreen() = default;
    virtual void infoBox(const std::string& text) = 0;
    virtual void errorBox(const std::string& text) = 0;
    // True for Yes.
    virtual bool askYesNo(const std::string& text) = 0;
    // The main window's status line.
    virtual void setMainStatus(const std::string& text) = 0;
    // The list and the save-wide values, after every read of the save.
    virtual void show(const shownSave& save) = 0;
    // A read of `path` that failed where no box is wanted (after the main
    // window's Browse or buttons): the window shows `text` in place of the
    // save.
    virtual void showReadFailure(const std::string& path, const std::string& text) = 0;
};

class unitsEditor {
public:
    // Every write is recorded in `history` (this editor's own when none is
    // given), where the main window's buttons record theirs too.
    explicit unitsEditor(unitsScreen& screen, fileSystem& files = systemFileSystem(),
                         gameData& data = builtinGameData(), undoHistory* history = nullptr);

    // Reads `path` and shows it; false (after a box saying why) when no save
    // is selected or it cannot be read.
    bool open(const std::string& path);
    // Reads `path` and shows it, or shows why it cannot be read in the
    // window itself, without a box: for reads the player did not ask the
    // window for.
    void follow(const std::string& path);
    // Reads the shown save again, as follow does; nothing happens while none
    // is shown.
    void reload();

    // Runs `command` on the units in `slots` (ignored by save-wide fields)
    // that it applies to (unit_selection.h): a dry run first, its change
    // lines in a Yes/No box, then the write.
    void run(const unitsCommand& command, std::span<const std::int64_t> slots);

    // Puts the backup of `path` back, after showing what differs and asking.
    void restoreOriginal(const std::string& path);

    // Puts `path` back as it was before its latest write in this session,
    // after showing the changes and asking, while it still holds what that
    // write left (window/units_undo.cpp).
    void undoLast(const std::string& path);

    // Forgets the shown save, as when its window closes.
    void close() {
        shown_ = {};
        readFailure_.clear();
    }

    // Empty before the first successful open.
    const shownSave& shown() const { return shown_; }

private:
    result<void> read(const std::string& path);
    // The file `path` edits, or nothing after a box saying why, headed by
    // `failedText` where the save cannot be resolved.
    std::optional<std::string> savePathOrBox(const std::string& path, std::string_view failedText);
    void showWritten();
    void showWrittenOrStatus(const std::string& path);

    unitsScreen& screen_;
    fileSystem& files_;
    gameData& data_;
    undoHistory ownHistory_;
    undoHistory& history_;
    shownSave shown_;
    std::string readFailure_;  // why the shown save could not be read again; empty after a read
};

}  // namespace vorlitane
