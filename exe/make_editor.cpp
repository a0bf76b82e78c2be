#include "exe/make_editor.h"

#include <utility>
#include <vector>

#include "edit/save_replacement.h"
#include "exe/editor_exe.h"
#include "savegame/game_folder.h"

namespace vorlitane {

namespace {

constexpr std::uint32_t permissionBits = 0777;

makeEditorFailure failure(makeEditorFault fault, const std::string& subject, error cause) {
    return makeEditorFailure{fault, subject, std::move(cause)};
}

}  // namespace

std::variant<madeEditor, makeEditorFailure> makeEditorFile(const std::string& gameFolder,
                                                           const std::string& templatePath, const std::string& output,
                                                           fileSystem& files) {
    const auto game = readGameFolder(gameFolder, files);
    if (!game) {
        return failure(makeEditorFault::gameFolder, gameFolder, game.err());
    }
    const auto templateBytes = files.readFile(templatePath);
    if (!templateBytes) {
        return failure(makeEditorFault::editorTemplate, templatePath, templateBytes.err());
    }
    const auto editor = editorExe::open(*templateBytes);
    if (!editor) {
        return failure(makeEditorFault::editorTemplate, templatePath, editor.err());
    }

    std::vector<namedFile> named;
    for (const std::string& path : gameFilePaths()) {
        named.push_back({path, *game->files.read(path)});
    }
    const auto area = packDataArea(named, dataOrigin::gameFiles, editor->areaCapacity());
    if (!area) {
        return failure(makeEditorFault::gameFilesTooLarge, gameFolder, area.err());
    }

    std::uint32_t mode = 0755;
    const auto templateInfo = files.readInfo(templatePath);
    if (templateInfo) {
        mode = templateInfo->mode & permissionBits;
    }
    if (const auto existing = files.readInfo(output)) {
        if ((existing->mode & fileTypeBits) == folderType) {
            return failure(makeEditorFault::output, output, error("is a folder; name the editor file to write"));
        }
        // Under any name or link: the downloaded editor must stay as it is.
        if (templateInfo && existing->identity == templateInfo->identity) {
            return failure(makeEditorFault::output, output,
                           error("is the editor it would be made from; name another file"));
        }
    }
    if (auto written = replaceFile(files, output, editor->withDataArea(*area), mode); !written) {
        return failure(makeEditorFault::output, output, error::wrap("cannot write the editor", written.err()));
    }
    const auto made = dataAreaFileSet::open(*area);
    return madeEditor{game->dataFolder, made->origin(), describeGameData(*made)};
}

}  // namespace vorlitane
