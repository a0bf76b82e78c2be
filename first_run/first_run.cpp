/*
 * Either starts the editor already made beside this program or guides the player through making
 * one. runFirstRun looks for a made editor first; startMadeEditor starts it, after offering to
 * make it again when it is of an older release. Otherwise a firstRun object collects a game folder
 * and an output path, from what it finds or from dialogs, and calls the maker until it succeeds,
 * the player stops or a fault no choice can mend turns up. Dialogs and program starts go through
 * firstRunScreen, and the texts they show are mostly put together here.
 */
#include "first_run/first_run.h"

#include <algorithm>

#include "base/path.h"
#include "exe/editor_exe.h"
#include "first_run/game_search.h"
#include "savegame/game_folder.h"

namespace vorlitane {

namespace {

bool sameName(const std::string& a, const std::string& b) { return upperCaseAscii(a) == upperCaseAscii(b); }

// The same file under two names, or one name in two spellings.
bool sameFile(const std::string& a, const std::string& b, fileSystem& files) {
    // The names are compared first because that also works for files that do not exist. Identity
    // needs both files to be readable; if one is not, they count as different.
    if (sameName(a, b)) {
        return true;
    }
    const auto first = files.readInfo(a);
    const auto second = files.readInfo(b);
    return first && second && first->identity == second->identity;
}

// The file as an editor of ours, with the bytes it is read from.
struct openedEditor {
    std::vector<std::uint8_t> bytes;
    editorExe editor;
};

result<openedEditor> openEditor(const std::string& path, fileSystem& files) {
    auto contents = files.readFileUpTo(path, largestReadableProgram);
    if (!contents) {
        return std::move(contents).err();
    }
    auto editor = editorExe::open(contents->bytes);
    if (!editor) {
        return std::move(editor).err();
    }
    // Moving a vector hands over its buffer and leaves the bytes where they are, so anything the
    // editor refers to in them stays in place.
    return openedEditor{std::move(contents->bytes), std::move(*editor)};
}

// The releases of the made editor and of this one, when the made one is the
// older; unknown versions are never older.
std::optional<std::pair<std::uint64_t, std::uint64_t>> olderRelease(const std::string& made,
                                                                    const std::string& editorPath, fileSystem& files) {
    const auto madeEditor = openEditor(made, files);
    const auto running = openEditor(editorPath, files);
    if (!madeEditor || !running) {
        return std::nullopt;
    }
    const auto madeVersion = madeEditor->editor.fileVersion();
    const auto runningVersion = running->editor.fileVersion();
    // The versions compare as whole numbers with the major part on top, so 1.10.0 is newer than
    // 1.2.0, which a comparison of their texts would get wrong. Equal versions give no offer to
    // make the editor again.
    if (!madeVersion || !runningVersion || *madeVersion >= *runningVersion) {
        return std::nullopt;
    }
    return std::pair{*madeVersion, *runningVersion};
}

// A new file can be made in `folder`: tried, as permissions alone do not
// tell (a read-only medium, a folder another program locks). A test file
// that stays is added to `leftBehind`.
bool takesNewFiles(const std::string& folder, fileSystem& files, std::vector<error>& leftBehind) {
    auto probe = files.createTemporary(folder, ".vorlitane-", ".tmp");
    if (!probe) {
        return false;
    }
    (void)files.close(probe->handle);
    // The handle is closed before this, as Windows can refuse to delete an open file. A failed
    // removal is only noted: the folder did take a new file, so the answer stays true.
    if (auto removed = files.remove(probe->path); !removed) {
        leftBehind.push_back(std::move(removed).err());
    }
    return true;
}

std::string failureText(const makeEditorFailure& failure) { return failure.subject + ": " + failure.cause.text(); }

// The path in one spelling: upper case, slashes, no separator at the end.
std::string comparable(const std::string& path) {
    std::string text = upperCaseAscii(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    // Stops at one character so that "/" does not become empty. "C:\" ends as "C:", the form
    // isRoot looks for.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// A drive's root ("C:", "/") or a share's ("//SERVER/SHARE"), in the
// comparable spelling.
bool isRoot(const std::string& comparablePath) {
    if (comparablePath == "/" || (comparablePath.size() == 2 && comparablePath[1] == ':')) {
        return true;
    }
    if (comparablePath.rfind("//", 0) != 0) {
        return false;
    }
    // "//SERVER/SHARE" has one slash after the server and is a root; "//SERVER/SHARE/TEMP" has a
    // second one and is not, and neither is "//SERVER" alone.
    const auto server = comparablePath.find('/', 2);
    return server != std::string::npos && comparablePath.find('/', server + 1) == std::string::npos;
}

bool isFolder(const std::string& path, fileSystem& files) {
    if (path.empty()) {
        return false;
    }
    const auto info = files.readInfo(path);
    return info && (info->mode & fileTypeBits) == folderType;
}

// A made editor beside this one: started, made again first when it is of an
// older release and the player wants it.
firstRunEnd startMadeEditor(firstRunScreen& screen, const std::string& editorPath, const std::string& made,
                            fileSystem& files) {
    // The question comes up only when an older release was found. A player who declines goes
    // straight on to starting the editor as it is.
    if (const auto older = olderRelease(made, editorPath, files);
        older && screen.askYesNo(olderEditorText(made, older->first, older->second))) {
        // The made editor is both the source of the game files and the file to be replaced; this
        // program serves as the template.
        const auto outcome = makeEditorAgain(made, editorPath, made, files);
        // A failed remake does not end the run: the player is told, and the editor that was there
        // is started below.
        if (const auto* failure = std::get_if<makeEditorFailure>(&outcome)) {
            screen.errorBox(std::string(cannotMakeAgainText) + failureText(*failure));
        } else {
            screen.infoBox(madeEditorText(made));
        }
    }
    if (auto started = screen.startProgram(made); !started) {
        screen.errorBox(std::string(cannotStartFoundText) + started.err().text());
        return firstRunEnd::failed;
    }
    return firstRunEnd::startedMadeEditor;
}

// One first run that makes an editor: what it chose so far and what it left.
class firstRun {
public:
    // Keeps references to its arguments, so they must outlive the object; runFirstRun creates and
    // runs it in one expression.
    firstRun(firstRunScreen& screen, const std::string& editorPath, const userFolders& folders, fileSystem& files,
             const editorMaker& make)
        : screen_(screen), editorPath_(editorPath), folders_(folders), files_(files), make_(make) {}

    // Fills in the game and the output from what can be found, then loops: a pass asks for what is
    // still missing and tries the making. A failure clears the choice it concerns, so the next
    // pass asks for that one again.
    firstRunEnd run(std::span<const drive> drives) {
        for (const std::string& folder : findGameFolders(drives, editorPath_, files_)) {
            if (screen_.askYesNo(foundGameText(folder))) {
                game_ = folder;
                break;
            }
        }
        temporary_ = runsFromTemporaryFolder(editorPath_, folders_.temporary);
        // In a temporary folder no place beside the program is considered, since such folders can
        // be emptied; `output_` stays unset and the player is asked.
        if (!temporary_) {
            output_ = editorDestination(editorPath_, files_, leftBehind_);
        }
        for (;;) {
            if (!game_) {
                // No end does not mean that a game was chosen: a folder without usable files also
                // returns nothing, so the loop must test `game_` again before using it.
                if (const auto end = chooseGame()) {
                    return *end;
                }
                continue;
            }
            // Needs no second test, unlike the game: chooseOutput either sets `output_` or returns
            // an end.
            if (!output_) {
                if (const auto end = chooseOutput()) {
                    return *end;
                }
            }
            const auto outcome = make_(*game_, editorPath_, *output_, files_);
            if (std::holds_alternative<madeEditor>(outcome)) {
                break;
            }
            if (const auto end = madeNone(std::get<makeEditorFailure>(outcome))) {
                return *end;
            }
        }

        // Compares the path itself, as the player may have picked this very place in the dialog.
        // When it holds, the text says that this program can be started too, since
        // madeEditorBeside will find the editor there.
        const bool beside = sameName(*output_, madeEditorPathBeside(editorPath_)) && !temporary_;
        screen_.infoBox(madeEditorText(*output_, beside) + leftBehindNote());
        if (auto started = screen_.startProgram(*output_); !started) {
            screen_.errorBox(std::string(cannotStartText) + started.err().text());
            return firstRunEnd::failed;
        }
        return firstRunEnd::madeAndStarted;
    }

private:
    // The picker, until a folder with the game's files is chosen; an end
    // when the player stops or the picker fails.
    std::optional<firstRunEnd> chooseGame() {
        const fileChoice choice = screen_.chooseFolder(std::string(chooseFolderPrompt));
        if (choice.result != fileChoice::outcome::chosen) {
            return stopped(choice, cancelledStep::gameFolder);
        }
        // The files read here serve only as a check, so a bad folder is reported at once; only the
        // path is kept for the maker.
        if (const auto checked = readGameFolder(choice.path, files_); !checked) {
            screen_.errorBox(std::string(badFolderText) + checked.err().text());
            return std::nullopt;
        }
        game_ = choice.path;
        return std::nullopt;
    }

    std::optional<firstRunEnd> chooseOutput() {
        // The notice appears once, even if a failed write brings the dialog up again.
        if (temporary_ && !toldOfTemporaryFolder_) {
            screen_.infoBox(std::string(temporaryFolderText));
            toldOfTemporaryFolder_ = true;
        }
        const fileChoice choice =
            screen_.chooseEditorFile(std::string(madeEditorName), proposedFolder(folders_, files_));
        if (choice.result != fileChoice::outcome::chosen) {
            return stopped(choice, cancelledStep::editorPlace);
        }
        output_ = choice.path;
        return std::nullopt;
    }

    // A failed making: its fault shown, and the choice it was about asked
    // again; a template that cannot make editors ends the run.
    std::optional<firstRunEnd> madeNone(const makeEditorFailure& failure) {
        switch (failure.fault) {
        case makeEditorFault::gameFolder:
        case makeEditorFault::gameFilesTooLarge:
            screen_.errorBox(std::string(badFolderText) + failureText(failure));
            // Only the game is forgotten; an output already chosen is kept for the next try.
            game_.reset();
            return std::nullopt;
        case makeEditorFault::output:
            screen_.errorBox(std::string(cannotWriteText) + failureText(failure));
            // The place beside this program is worked out once, before the loop, so the next pass
            // opens the dialog even when that place was the one refused.
            output_.reset();
            return std::nullopt;
        // No choice of the player can change the template, so asking again would lead to the same
        // fault.
        case makeEditorFault::editorTemplate:
            break;
        }
        screen_.errorBox(std::string(cannotMakeText) + failureText(failure) + leftBehindNote());
        return firstRunEnd::failed;
    }

    // A dialog cancelled or failed: the end, with the command that makes the
    // editor without one.
    firstRunEnd stopped(const fileChoice& choice, cancelledStep step) {
        if (choice.result == fileChoice::outcome::cancelled) {
            screen_.infoBox(cancelledText(step, leftBehind_));
            return firstRunEnd::cancelled;
        }
        // Callers come here only with a choice that was not made, so what is not a cancellation is
        // a dialog that failed.
        screen_.errorBox(fileSelectionFailedText(choice.failure) + leftBehindNote() +
                         std::string(commandAlternativeText));
        return firstRunEnd::failed;
    }

    // Empty when no test file stayed, so it can be added to a text without a condition.
    std::string leftBehindNote() const {
        std::string note;
        for (const error& left : leftBehind_) {
            note += "\n\nA test file could not be removed again: " + left.text() + ".";
        }
        return note;
    }

    firstRunScreen& screen_;
    const std::string& editorPath_;
    const userFolders& folders_;
    fileSystem& files_;
    const editorMaker& make_;
    // Unset means still to be asked for; madeNone unsets this or `output_` after a fault.
    std::optional<std::string> game_;
    std::optional<std::string> output_;
    bool temporary_ = false;
    bool toldOfTemporaryFolder_ = false;
    // Filled while the place beside this program is tried out, and reported in whichever closing
    // message the run reaches.
    std::vector<error> leftBehind_;
};

}  // namespace

std::string cancelledText(cancelledStep step, const std::vector<error>& leftBehind) {
    std::string text =
        step == cancelledStep::gameFolder
            ? "Your editor was not made: it needs the game's files, from the game's folder, its CD or its DAT folder. "
            : "Your editor was not made: no place to keep it was chosen. ";
    if (leftBehind.empty()) {
        text += "Nothing was written.";
    }
    // Two leftovers A and B read as "...removed again: A; B.", with the full stop added after the
    // loop.
    for (std::size_t i = 0; i < leftBehind.size(); ++i) {
        text += i == 0 ? "Nothing was written but a test file that could not be removed again: " : "; ";
        text += leftBehind[i].text();
    }
    if (!leftBehind.empty()) {
        text += ".";
    }
    return text + std::string(commandAlternativeText);
}

std::string foundGameText(const std::string& dataFolder) {
    return "Found the game's files in " + dataFolder + ". Make your editor from them?";
}

std::string madeEditorText(const std::string& path, bool besideThisOne) {
    // The sentence ends "start it or this program." when the editor lies beside this one, and
    // "start it from there." otherwise.
    return "Your editor is made: " + path + ". It starts now; from now on, start it" +
           (besideThisOne ? " or this program." : " from there.") +
           "\n\nIn the editor, the menu of the window's icon (top left, or Alt+Space) also holds Units... (Ctrl+U), "
           "every unit of the save with single edits, and Restore the original... (Ctrl+R).";
}

std::string olderEditorText(const std::string& path, std::uint64_t made, std::uint64_t running) {
    return "Your editor " + path + " was made by version " + versionText(made) + " of this program; this is version " +
           versionText(running) +
           ". Make your editor again from the game's files it carries? Until the new one is complete, the one you "
           "have stays as it is.";
}

std::string versionText(std::uint64_t version) {
    const auto part = [version](int index) { return std::to_string((version >> (48 - 16 * index)) & 0xFFFF); };
    std::string text = part(0) + "." + part(1) + "." + part(2);
    if ((version & 0xFFFF) != 0) {
        text += "." + part(3);
    }
    return text;
}

// The search for a made editor, the choice of a destination and the closing text all take the path
// from here, so they agree on it.
std::string madeEditorPathBeside(const std::string& editorPath) {
    return joinPath(folderOf(editorPath), madeEditorName);
}

std::optional<std::string> madeEditorBeside(const std::string& editorPath, fileSystem& files) {
    const std::string made = madeEditorPathBeside(editorPath);
    // When this program is itself the file of that name, starting the made editor would only start
    // this program again.
    if (sameFile(made, editorPath, files)) {
        return std::nullopt;
    }
    const auto editor = openEditor(made, files);
    // An editor there that lacks the game's own files does not count as made. The first run goes
    // on, and editorDestination can still accept that file as one to replace.
    if (!editor || editor->editor.files().origin() != dataOrigin::gameFiles) {
        return std::nullopt;
    }
    return made;
}

std::optional<std::string> editorDestination(const std::string& editorPath, fileSystem& files,
                                             std::vector<error>& leftBehind) {
    const std::string made = madeEditorPathBeside(editorPath);
    // This program is the template, so it cannot be the output as well.
    if (sameFile(made, editorPath, files)) {
        return std::nullopt;
    }
    const auto existing = files.readInfo(made);
    if (existing && !openEditor(made, files)) {
        return std::nullopt;  // not one of our editors: the player's own file
    }
    // Comes last because it writes to the disk: a place refused above never gets a test file.
    if (!takesNewFiles(folderOf(editorPath), files, leftBehind)) {
        return std::nullopt;
    }
    return made;
}

bool runsFromTemporaryFolder(const std::string& editorPath, const std::string& temporaryFolder) {
    // A blank setting must stop here: as an empty prefix followed by "/", it would match every
    // path that begins with a slash.
    if (trimWhiteSpace(temporaryFolder).empty()) {
        return false;
    }
    const std::string folder = comparable(folderOf(editorPath));
    const std::string temporary = comparable(temporaryFolder);
    // TEMP set to a drive's root would take in every program on the drive.
    if (isRoot(temporary)) {
        return false;
    }
    // The added slash lets "C:/TEMP/X" match "C:/TEMP" but keeps "C:/TEMPORARY" out.
    return folder == temporary || folder.rfind(temporary + "/", 0) == 0;
}

std::string proposedFolder(const userFolders& folders, fileSystem& files) {
    // Documents go before the desktop; the result is empty when neither is an existing folder.
    for (const std::string& folder : {folders.documents, folders.desktop}) {
        if (isFolder(folder, files)) {
            return folder;
        }
    }
    return {};
}

firstRunEnd runFirstRun(firstRunScreen& screen, const std::string& editorPath, const userFolders& folders,
                        std::span<const drive> drives, fileSystem& files, const editorMaker& make) {
    // Asked before anything else, so with a made editor in place the drives are not searched.
    if (const auto made = madeEditorBeside(editorPath, files)) {
        return startMadeEditor(screen, editorPath, *made, files);
    }
    return firstRun(screen, editorPath, folders, files, make).run(drives);
}

}  // namespace vorlitane
