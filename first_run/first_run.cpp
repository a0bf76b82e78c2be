#include "first_run/first_run.h"

#include "base/path.h"
#include "exe/editor_exe.h"
#include "first_run/game_search.h"
#include "savegame/game_folder.h"

namespace vorlitane {

namespace {

bool sameName(const std::string& a, const std::string& b) { return upperCaseAscii(a) == upperCaseAscii(b); }

// The same file under two names, or one name in two spellings.
bool sameFile(const std::string& a, const std::string& b, fileSystem& files) {
    if (sameName(a, b)) {
        return true;
    }
    const auto first = files.readInfo(a);
    const auto second = files.readInfo(b);
    return first && second && first->identity == second->identity;
}

// Whether the file is an editor of ours that carries game data (of any
// origin); an error when it is no editor of ours.
result<bool> editorCarriesGameData(const std::string& path, fileSystem& files) {
    const auto bytes = files.readFile(path);
    if (!bytes) {
        return bytes.err();
    }
    const auto editor = editorExe::open(*bytes);
    if (!editor) {
        return editor.err();
    }
    return carriesGameData(editor->files());
}

// A new file can be made in `folder`: tried, as permissions alone do not
// tell (a read-only medium, a folder another program locks).
bool takesNewFiles(const std::string& folder, fileSystem& files) {
    auto probe = files.createTemporary(folder, ".vorlitane-", ".tmp");
    if (!probe) {
        return false;
    }
    (void)files.close(probe->handle);
    (void)files.remove(probe->path);
    return true;
}

std::string failureText(const makeEditorFailure& failure) { return failure.subject + ": " + failure.cause.text(); }

}  // namespace

std::string foundGameText(const std::string& dataFolder) {
    return "Found the game's files in " + dataFolder + ". Make your editor from them?";
}

std::string madeEditorText(const std::string& path) {
    return "Your editor is made: " + path +
           ". It starts now; from now on, start it or this program.\n\nIn the editor, the menu of the window's icon "
           "(top left, or Alt+Space) also holds Units... (Ctrl+U), every unit of the save with single edits, and "
           "Restore the original... (Ctrl+R).";
}

std::string madeEditorPathBeside(const std::string& editorPath) {
    return joinPath(folderOf(editorPath), madeEditorName);
}

std::optional<std::string> madeEditorBeside(const std::string& editorPath, fileSystem& files) {
    const std::string made = madeEditorPathBeside(editorPath);
    if (sameFile(made, editorPath, files)) {
        return std::nullopt;
    }
    const auto carries = editorCarriesGameData(made, files);
    if (!carries || !*carries) {
        return std::nullopt;
    }
    return made;
}

std::optional<std::string> editorDestination(const std::string& editorPath, fileSystem& files) {
    const std::string made = madeEditorPathBeside(editorPath);
    if (sameFile(made, editorPath, files)) {
        return std::nullopt;
    }
    const auto existing = files.readInfo(made);
    if (existing && !editorCarriesGameData(made, files)) {
        return std::nullopt;  // not one of our editors: the player's own file
    }
    if (!takesNewFiles(folderOf(editorPath), files)) {
        return std::nullopt;
    }
    return made;
}

firstRunEnd runFirstRun(firstRunScreen& screen, const std::string& editorPath, std::span<const drive> drives,
                        fileSystem& files, const editorMaker& make) {
    if (const auto made = madeEditorBeside(editorPath, files)) {
        if (auto started = screen.startProgram(*made); !started) {
            screen.errorBox(std::string(cannotStartText) + started.err().text());
            return firstRunEnd::failed;
        }
        return firstRunEnd::startedMadeEditor;
    }

    std::optional<std::string> game;
    for (const std::string& folder : findGameFolders(drives, editorPath, files)) {
        if (screen.askYesNo(foundGameText(folder))) {
            game = folder;
            break;
        }
    }
    std::optional<std::string> output = editorDestination(editorPath, files);

    const auto cancel = [&] {
        screen.infoBox(std::string(cancelledText));
        return firstRunEnd::cancelled;
    };
    const auto dialogFailed = [&](const fileChoice& choice) {
        screen.errorBox(fileSelectionFailedText(choice.dialogError));
        return firstRunEnd::failed;
    };
    for (;;) {
        if (!game) {
            const fileChoice choice = screen.chooseFolder(std::string(chooseFolderPrompt));
            if (choice.result == fileChoice::outcome::cancelled) {
                return cancel();
            }
            if (choice.result == fileChoice::outcome::failed) {
                return dialogFailed(choice);
            }
            if (const auto checked = readGameFolder(choice.path, files); !checked) {
                screen.errorBox(std::string(badFolderText) + checked.err().text());
                continue;
            }
            game = choice.path;
        }
        if (!output) {
            const fileChoice choice = screen.chooseEditorFile(std::string(madeEditorName));
            if (choice.result == fileChoice::outcome::cancelled) {
                return cancel();
            }
            if (choice.result == fileChoice::outcome::failed) {
                return dialogFailed(choice);
            }
            output = choice.path;
        }
        const auto outcome = make(*game, editorPath, *output, files);
        if (std::holds_alternative<madeEditor>(outcome)) {
            break;
        }
        const auto& failure = std::get<makeEditorFailure>(outcome);
        switch (failure.fault) {
        case makeEditorFault::gameFolder:
        case makeEditorFault::gameFilesTooLarge:
            screen.errorBox(std::string(badFolderText) + failureText(failure));
            game.reset();
            break;
        case makeEditorFault::output:
            screen.errorBox(std::string(cannotWriteText) + failureText(failure));
            output.reset();
            break;
        case makeEditorFault::editorTemplate:
            screen.errorBox(std::string(cannotMakeText) + failureText(failure));
            return firstRunEnd::failed;
        }
    }

    screen.infoBox(madeEditorText(*output));
    if (auto started = screen.startProgram(*output); !started) {
        screen.errorBox(std::string(cannotStartText) + started.err().text());
        return firstRunEnd::failed;
    }
    return firstRunEnd::madeAndStarted;
}

}  // namespace vorlitane
