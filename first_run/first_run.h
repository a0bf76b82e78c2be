#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "exe/make_editor.h"
#include "gui/dialogs.h"
#include "platform/drives.h"
#include "platform/file_system.h"

// The first run of an editor that carries no game data: find the game's
// files or ask for their folder, make the player's editor from them beside
// this one, start it, end. Free of Windows, so that every decision is tested
// anywhere; the Win32 side (first_run_window.cpp) only shows what it is told.
namespace vorlitane {

inline constexpr std::string_view chooseFolderPrompt =
    "Choose the game's folder, its CD or its DAT folder. Your editor is made from the game's files there.";
inline constexpr std::string_view badFolderText = "These are not the game's files:\n";
inline constexpr std::string_view cannotWriteText = "Your editor could not be written there:\n";
inline constexpr std::string_view cannotMakeText = "Your editor could not be made:\n";
inline constexpr std::string_view cannotStartText = "Your editor was made but could not be started:\n";
// At a later start, where the editor found beside this program was made before.
inline constexpr std::string_view cannotStartFoundText = "Your editor could not be started:\n";
inline constexpr std::string_view cannotMakeAgainText =
    "Your editor could not be made again; the one you have starts as before:\n";
inline constexpr std::string_view temporaryFolderText =
    "This program was started from a temporary folder, as happens when it is opened inside a zip. Your editor "
    "must be kept somewhere else, or it is lost when that folder is cleaned up: choose where to save it.";
// What every end without an editor adds: the way that needs no dialog.
inline constexpr std::string_view commandAlternativeText =
    "\n\nA command prompt in this folder makes it too:\npgsave make-editor D:\\ \"Panzer General Save Editor.exe\"";

// The step of a first run that the player cancelled: the choice of the
// game's folder, or of where to keep the editor.
enum class cancelledStep { gameFolder, editorPlace };

// The box of a first run the player stopped, naming the step cancelled.
// `leftBehind` holds what could not be removed again (an error naming each
// file); without any, it says "Nothing was written."
std::string cancelledText(cancelledStep step, const std::vector<error>& leftBehind = {});

// "Found the game's files in D:\DAT. Make your editor from them?"
std::string foundGameText(const std::string& dataFolder);
// "Your editor is made: C:\...\Panzer General Save Editor.exe. It starts
// now; ..." and where to start it later: `besideThisOne` when this program
// finds it at its next start.
std::string madeEditorText(const std::string& path, bool besideThisOne = true);
// The offer to make the editor at `path`, of release `made`, again with
// this program, of release `running`.
std::string olderEditorText(const std::string& path, std::uint64_t made, std::uint64_t running);
// "1.2.0", and a fourth number only when it is not 0.
std::string versionText(std::uint64_t version);

// The file the first run writes beside the editor at `editorPath`.
std::string madeEditorPathBeside(const std::string& editorPath);

// The editor that an earlier first run made beside the one at `editorPath`,
// when it is there, is not this very file, and is an editor that carries the
// game's own files; anything else of that name (a stand-in editor, another
// copy of the download, the player's own file) is never started.
std::optional<std::string> madeEditorBeside(const std::string& editorPath, fileSystem& files);

// Where the made editor goes: beside the editor at `editorPath`, or, where
// that cannot be (the folder takes no new file, as a zip opened in Explorer or
// Program Files; the name is this very editor; a file of that name that is no
// editor would be lost), nullopt: the player is asked with the Save dialog.
// A test file that shows whether the folder takes new files and that could
// not be removed again is added to `leftBehind`.
std::optional<std::string> editorDestination(const std::string& editorPath, fileSystem& files,
                                             std::vector<error>& leftBehind);

// The folders of the player that the first run looks at; each empty when
// the system does not say.
struct userFolders {
    std::string temporary;  // where a program opened inside a zip is unpacked
    std::string documents;
    std::string desktop;
};

// Whether the editor at `editorPath` lies in the temporary folder or below
// it, as one that Explorer unpacked from a zip (Temp\Temp1_<zip name>) does.
// Names are compared in any letter case; the Win32 side gives both in their
// long form. A temporary folder that is a drive's or a share's root counts
// for nothing: only a folder below a root is a temporary one.
bool runsFromTemporaryFolder(const std::string& editorPath, const std::string& temporaryFolder);

// The folder the Save dialog opens in: Documents, else the Desktop, when it
// is a folder; empty for the dialog's own choice.
std::string proposedFolder(const userFolders& folders, fileSystem& files);

// The Win32 side as the first run sees it. All calls are synchronous.
class firstRunScreen {
public:
    virtual ~firstRunScreen() = default;
    // A Yes/No box; true for Yes.
    virtual bool askYesNo(const std::string& text) = 0;
    virtual void infoBox(const std::string& text) = 0;
    virtual void errorBox(const std::string& text) = 0;
    // The system's folder picker, headed by `prompt`. A picker that cannot
    // be shown, and a chosen item that is no folder on disk, fail.
    virtual fileChoice chooseFolder(const std::string& prompt) = 0;
    // The standard Save dialog, proposing the file name `suggestedName` in
    // `folder` (the dialog's own choice when empty).
    virtual fileChoice chooseEditorFile(const std::string& suggestedName, const std::string& folder) = 0;
    // Starts the program at `path` and returns without waiting for it.
    virtual result<void> startProgram(const std::string& path) = 0;
};

enum class firstRunEnd {
    startedMadeEditor,  // one lay beside: started (made again first, when the player chose)
    madeAndStarted,
    cancelled,  // the player stopped; nothing written
    failed,     // shown in a box
};

// makeEditorFile, or a stand-in of a test.
using editorMaker = std::function<std::variant<madeEditor, makeEditorFailure>(
    const std::string& gameFolder, const std::string& templatePath, const std::string& output, fileSystem& files)>;

// The whole first run of the editor at `editorPath`, searching `drives`.
// A made editor beside it of an older release is offered to be made again
// (makeEditorAgain) before it starts.
firstRunEnd runFirstRun(firstRunScreen& screen, const std::string& editorPath, const userFolders& folders,
                        std::span<const drive> drives, fileSystem& files, const editorMaker& make = makeEditorFile);

}  // namespace vorlitane
