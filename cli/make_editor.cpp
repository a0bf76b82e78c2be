#include "cli/make_editor.h"

#include <vector>

#include "edit/save_replacement.h"
#include "exe/editor_exe.h"
#include "savegame/game_folder.h"

namespace vorlitane {

namespace {

constexpr std::uint32_t permissionBits = 0777;

int fail(std::ostream& err, const std::string& subject, const std::string& text, int status) {
    err << "pgsave: " << subject << ": " << text << '\n' << std::flush;
    return status;
}

}  // namespace

int makeEditor(const std::string& gameFolder, const std::string& output, const std::string& templatePath,
               std::ostream& out, std::ostream& err, fileSystem& files) {
    const auto game = readGameFolder(gameFolder, files);
    if (!game) {
        return fail(err, gameFolder, game.err().text(), exitUsage);
    }
    const auto templateBytes = files.readFile(templatePath);
    if (!templateBytes) {
        return fail(err, templatePath, templateBytes.err().text(), exitSaveFailed);
    }
    const auto editor = editorExe::open(*templateBytes);
    if (!editor) {
        return fail(err, templatePath, editor.err().text(), exitSaveFailed);
    }

    std::vector<namedFile> named;
    for (const std::string& path : gameFilePaths()) {
        named.push_back({path, *game->files.read(path)});
    }
    const auto area = packDataArea(named, dataOrigin::gameFiles, editor->areaCapacity());
    if (!area) {
        return fail(err, gameFolder, area.err().text(), exitSaveFailed);
    }

    std::uint32_t mode = 0755;
    const auto templateInfo = files.readInfo(templatePath);
    if (templateInfo) {
        mode = templateInfo->mode & permissionBits;
    }
    if (const auto existing = files.readInfo(output)) {
        if ((existing->mode & fileTypeBits) == folderType) {
            return fail(err, output, "is a folder; name the editor file to write", exitSaveFailed);
        }
        // Under any name or link: the released editor must stay as it is.
        if (templateInfo && existing->identity == templateInfo->identity) {
            return fail(err, output, "is the editor it would be made from; name another file", exitSaveFailed);
        }
    }
    if (auto written = replaceFile(files, output, editor->withDataArea(*area), mode); !written) {
        return fail(err, output, error::wrap("cannot write the editor", written.err()).text(), exitSaveFailed);
    }
    const auto made = dataAreaFileSet::open(*area);
    out << output << ": editor made with the game files of " << game->dataFolder << ", " << describeGameData(*made)
        << '\n'
        << std::flush;
    return exitSuccess;
}

int describeEditor(const std::string& path, std::ostream& out, std::ostream& err, fileSystem& files) {
    const auto bytes = files.readFile(path);
    if (!bytes) {
        return fail(err, path, bytes.err().text(), exitSaveFailed);
    }
    const auto editor = editorExe::open(*bytes);
    if (!editor) {
        return fail(err, path, editor.err().text(), exitSaveFailed);
    }
    out << "Game data in " << path << ": " << describeGameData(editor->files()) << '\n' << std::flush;
    return exitSuccess;
}

}  // namespace vorlitane
