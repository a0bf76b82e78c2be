#include "cli/make_editor.h"

#include <vector>

#include "edit/save_replacement.h"
#include "exe/editor_exe.h"
#include "exe/editor_output.h"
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
    const auto templateFile = files.readFileUpTo(templatePath, largestReadableProgram);
    if (!templateFile) {
        return fail(err, templatePath, templateFile.err().text(), exitSaveFailed);
    }
    const auto editor = editorExe::open(templateFile->bytes);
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
    if (auto usable = checkEditorOutput(files, output, templateFile->info); !usable) {
        return fail(err, output, usable.err().text(), exitSaveFailed);
    }
    const std::vector<std::uint8_t> bytes = editor->withDataArea(*area);
    if (auto works = checkMadeEditor(bytes, *area); !works) {
        return fail(err, templatePath, works.err().text(), exitSaveFailed);
    }
    if (auto written = replaceFile(files, output, bytes, templateFile->info.mode & permissionBits); !written) {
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
