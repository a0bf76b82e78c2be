#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "base/result.h"
#include "base/sha256.h"
#include "platform/file_system.h"
#include "savegame/data_area.h"

// Making an editor that carries a player's game files from an editor .exe:
// what `pgsave make-editor` and the editor's first run both do.
namespace vorlitane {

// The editor players download, which carries no game data, and the editor its
// first run makes beside it.
inline constexpr std::string_view downloadedEditorName = "vorlitane.exe";
inline constexpr std::string_view madeEditorName = "Panzer General Save Editor.exe";

// Which input stopped the making; nothing was written.
enum class makeEditorFault {
    gameFolder,         // it holds no usable game files
    gameFilesTooLarge,  // they do not fit the template's data area
    editorTemplate,     // unreadable, no editor that can carry game files, or its copy would not work
    output,             // anything but a new name or another editor of ours that may be written,
                        // or it cannot be written
};

struct makeEditorFailure {
    makeEditorFault fault;
    std::string subject;  // the folder or file the fault is about
    error cause;
};

struct madeEditor {
    std::string dataFolder;  // where the game files were found
    dataOrigin origin;
    std::string description;  // of the game data it carries, as describeGameData says it
};

// True when `equipmentDigest` is that of the stand-in set's PANZEQUP.EQP: a
// folder of those files makes an editor that says it carries stand-in data.
bool isStandInEquipment(const sha256Digest& equipmentDigest);

// Writes to `output` a copy of the editor at `templatePath` that carries the
// game files of `gameFolder`, through a flushed temporary file beside it, with
// the template's permissions. The template may carry no game data, stand-in
// data or a player's files (to make it again with others). `output` must name
// nothing yet or an editor of ours (checkEditorOutput), and the copy must open
// as an editor that carries exactly these files (checkMadeEditor): nothing is
// written unless every check passed.
std::variant<madeEditor, makeEditorFailure> makeEditorFile(const std::string& gameFolder,
                                                           const std::string& templatePath, const std::string& output,
                                                           fileSystem& files);

// The same, with the game files that the editor at `carrier` carries (an
// editor made by an older release, made again by this one): no game folder is
// read. A carrier that is no editor of ours carrying the game's files fails
// as a gameFolder fault. `output` may be the carrier itself: it stays as it
// is until the new editor is complete.
std::variant<madeEditor, makeEditorFailure> makeEditorAgain(const std::string& carrier, const std::string& templatePath,
                                                            const std::string& output, fileSystem& files);

}  // namespace vorlitane
