/*
 * Makes a new editor out of a template program and a set of game files, and returns either what
 * was made or which input stopped it. The two public functions only obtain the game files, one
 * from a folder and one from an editor that carries them, and hand them to makeFrom. There the
 * template is opened and the files are packed, then the output path and the finished bytes are
 * checked, and replaceFile comes last.
 */
#include "exe/make_editor.h"

#include <utility>
#include <vector>

#include "exe/editor_exe.h"
#include "exe/editor_output.h"
#include "platform/safe_write.h"
#include "savegame/game_folder.h"

namespace vorlitane {

namespace {

// The read, write and execute bits for owner, group and others; the mask drops the file type and
// set-id bits from the template's mode.
constexpr std::uint32_t permissionBits = 0777;

makeEditorFailure failure(makeEditorFault fault, const std::string& subject, error cause) {
    return makeEditorFailure{fault, subject, std::move(cause)};
}

}  // namespace

bool isStandInEquipment(const sha256Digest& equipmentDigest) {
    return hexText(equipmentDigest) == VORLITANE_STAND_IN_EQUIPMENT_SHA256;
}

namespace {

// The making itself, from game files already read; `source` is what a fault
// of theirs names, `dataFolder` where they were found.
std::variant<madeEditor, makeEditorFailure> makeFrom(const fileSet& game, const std::string& source,
                                                     const std::string& dataFolder, const std::string& templatePath,
                                                     const std::string& output, fileSystem& files) {
    const auto templateFile = files.readFileUpTo(templatePath, largestReadableProgram);
    if (!templateFile) {
        return failure(makeEditorFault::editorTemplate, templatePath, templateFile.err());
    }
    const auto editor = editorExe::open(templateFile->bytes);
    if (!editor) {
        return failure(makeEditorFault::editorTemplate, templatePath, editor.err());
    }

    // The first game file that cannot be read ends the making, with the fault laid on the source
    // of the files and not on the template.
    std::vector<namedFile> named;
    for (const std::string& path : gameFilePaths()) {
        const auto bytes = game.read(path);
        if (!bytes) {
            return failure(makeEditorFault::gameFolder, source, bytes.err());
        }
        named.push_back({path, *bytes});
    }
    // The digest of the equipment file alone decides how the whole set is labelled.
    const dataOrigin origin =
        isStandInEquipment(sha256(*game.read("PANZEQUP.EQP"))) ? dataOrigin::standIn : dataOrigin::gameFiles;
    const auto area = packDataArea(named, origin, editor->areaCapacity());
    if (!area) {
        return failure(makeEditorFault::gameFilesTooLarge, source, area.err());
    }

    // The output is looked at only once the template and the game files have proved usable, so a
    // fault in those is reported first.
    if (auto usable = checkEditorOutput(files, output, templateFile->info); !usable) {
        return failure(makeEditorFault::output, output, std::move(usable).err());
    }
    const std::vector<std::uint8_t> bytes = editor->withDataArea(*area);
    if (auto works = checkMadeEditor(bytes, *area); !works) {
        return failure(makeEditorFault::editorTemplate, templatePath, std::move(works).err());
    }
    if (auto written = replaceFile(files, output, bytes, templateFile->info.mode & permissionBits); !written) {
        return failure(makeEditorFault::output, output, error::wrap("cannot write the editor", written.err()));
    }
    // Describes the packed area and not `game`, so the result tells what the written editor
    // carries.
    const auto made = dataAreaFileSet::open(*area);
    return madeEditor{dataFolder, made->origin(), describeGameData(*made)};
}

}  // namespace

std::variant<madeEditor, makeEditorFailure> makeEditorFile(const std::string& gameFolder,
                                                           const std::string& templatePath, const std::string& output,
                                                           fileSystem& files) {
    const auto game = readGameFolder(gameFolder, files);
    if (!game) {
        return failure(makeEditorFault::gameFolder, gameFolder, game.err());
    }
    return makeFrom(game->files, gameFolder, game->dataFolder, templatePath, output, files);
}

std::variant<madeEditor, makeEditorFailure> makeEditorAgain(const std::string& carrier, const std::string& templatePath,
                                                            const std::string& output, fileSystem& files) {
    // The carrier is in memory before anything is written, which is why `output` may name the same
    // file.
    const auto carried = files.readFileUpTo(carrier, largestReadableProgram);
    if (!carried) {
        return failure(makeEditorFault::gameFolder, carrier, carried.err());
    }
    const auto editor = editorExe::open(carried->bytes);
    if (!editor) {
        return failure(makeEditorFault::gameFolder, carrier, editor.err());
    }
    if (editor->files().origin() != dataOrigin::gameFiles) {
        return failure(makeEditorFault::gameFolder, carrier, error("this editor carries none of the game's own files"));
    }
    return makeFrom(editor->files(), carrier, carrier, templatePath, output, files);
}

}  // namespace vorlitane
