#include "cli/make_editor.h"

#include <variant>

#include "base/printable.h"
#include "exe/editor_exe.h"
#include "exe/make_editor.h"

namespace vorlitane {

namespace {

// Every name and text here came from outside (the command line, a folder, an
// editor's bytes): each goes out escaped.
int fail(std::ostream& err, const std::string& subject, const std::string& text, int status) {
    err << "pgsave: " << printableName(subject) << ": " << printableName(text) << '\n' << std::flush;
    return status;
}

// Which game files the editor at `path` carries.
int describeEditor(const std::string& path, std::ostream& out, std::ostream& err, fileSystem& files) {
    const auto bytes = files.readFileUpTo(path, largestReadableProgram);
    if (!bytes) {
        return fail(err, path, bytes.err().text(), exitSaveFailed);
    }
    const auto editor = editorExe::open(bytes->bytes);
    if (!editor) {
        return fail(err, path, editor.err().text(), exitSaveFailed);
    }
    out << "Game data in " << printableName(path) << ": " << printableName(describeGameData(editor->files())) << '\n'
        << std::flush;
    return exitSuccess;
}

}  // namespace

int makeEditor(const std::string& gameFolder, const std::string& output, const std::string& templatePath,
               std::ostream& out, std::ostream& err, fileSystem& files) {
    const auto outcome = makeEditorFile(gameFolder, templatePath, output, files);
    if (const auto* failed = std::get_if<makeEditorFailure>(&outcome)) {
        // A folder without usable game files ends as it does for --game-data.
        return fail(err, failed->subject, failed->cause.text(),
                    failed->fault == makeEditorFault::gameFolder ? exitUsage : exitSaveFailed);
    }
    const auto& made = std::get<madeEditor>(outcome);
    out << printableName(output) << ": editor made with the game files of " << printableName(made.dataFolder) << ", "
        << printableName(made.description) << '\n'
        << std::flush;
    return exitSuccess;
}

int showVersion(const std::optional<std::string>& fromEditor, const std::string& builtinDescription, std::ostream& out,
                std::ostream& err, fileSystem& files) {
    out << "pgsave " << VORLITANE_VERSION << "\nGame data built in: " << builtinDescription << '\n' << std::flush;
    return fromEditor ? describeEditor(*fromEditor, out, err, files) : exitSuccess;
}

}  // namespace vorlitane
