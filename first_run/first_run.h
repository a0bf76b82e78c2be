#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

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
inline constexpr std::string_view cancelledText =
    "Your editor was not made: it needs the game's files, from the game's folder, its CD or its DAT folder. "
    "Nothing was written.\n\nA command prompt in this folder makes it too:\npgsave make-editor D:\\ \"Panzer "
    "General Save Editor.exe\"";

// "Found the game's files in D:\DAT. Make your editor from them?"
std::string foundGameText(const std::string& dataFolder);
// "Your editor is made: C:\...\Panzer General Save Editor.exe. It starts now; ..."
std::string madeEditorText(const std::string& path);

// The file the first run writes beside the editor at `editorPath`.
std::string madeEditorPathBeside(const std::string& editorPath);

// The editor that an earlier first run made beside the one at `editorPath`,
// when it is there, is not this very file, and is an editor that carries the
// game's own files; anything else of that name is never started.
std::optional<std::string> madeEditorBeside(const std::string& editorPath, fileSystem& files);

// Where the made editor goes: beside the editor at `editorPath`, or, where
// that cannot be (the folder takes no new file, as a zip opened in Explorer or
// Program Files; the name is this very editor; a file of that name that is no
// editor would be lost), nullopt: the player is asked with the Save dialog.
std::optional<std::string> editorDestination(const std::string& editorPath, fileSystem& files);

// The Win32 side as the first run sees it. All calls are synchronous.
class firstRunScreen {
public:
    virtual ~firstRunScreen() = default;
    // A Yes/No box; true for Yes.
    virtual bool askYesNo(const std::string& text) = 0;
    virtual void infoBox(const std::string& text) = 0;
    virtual void errorBox(const std::string& text) = 0;
    // The system's folder picker, headed by `prompt`.
    virtual fileChoice chooseFolder(const std::string& prompt) = 0;
    // The standard Save dialog, proposing the file name `suggestedName`.
    virtual fileChoice chooseEditorFile(const std::string& suggestedName) = 0;
    // Starts the program at `path` and returns without waiting for it.
    virtual result<void> startProgram(const std::string& path) = 0;
};

enum class firstRunEnd {
    startedMadeEditor,  // one lay beside: started, nothing asked
    madeAndStarted,
    cancelled,  // the player stopped; nothing written
    failed,     // shown in a box
};

// makeEditorFile, or a stand-in of a test.
using editorMaker = std::function<std::variant<madeEditor, makeEditorFailure>(
    const std::string& gameFolder, const std::string& templatePath, const std::string& output, fileSystem& files)>;

// The whole first run of the editor at `editorPath`, searching `drives`.
firstRunEnd runFirstRun(firstRunScreen& screen, const std::string& editorPath, std::span<const drive> drives,
                        fileSystem& files, const editorMaker& make = makeEditorFile);

}  // namespace vorlitane
