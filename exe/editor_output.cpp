/*
 * Guards the making of an editor at both ends, without writing anything. checkEditorOutput judges
 * the name to write to: it must be free, or held by a writable regular file that is itself an
 * editor. checkMadeEditor reads the finished bytes back and holds them against the area meant for
 * them. Both leave it to editorExe::open to say what an editor is.
 */
#include "exe/editor_output.h"

#include <algorithm>
#include <utility>

#include "exe/editor_exe.h"
#include "savegame/data_area.h"

namespace vorlitane {

namespace {

// The edit path's read-only rule, by the owner-write bit: root, who could
// write anyway, is refused alike, and so is Windows' read-only attribute.
constexpr std::uint32_t ownerWrite = 0200;

error madeWrong(const std::string& what) { return error("an editor made from it would not " + what); }

}  // namespace

result<void> checkEditorOutput(fileSystem& files, const std::string& output, const fileInfo& templateInfo) {
    if (output.empty()) {
        return error("no file named to write the editor to");
    }
    const auto existing = files.readInfo(output);
    if (!existing) {
        // Only a name that is not found counts as free; a file that cannot be examined is refused.
        if (existing.err().hasCode(errorCode::notFound)) {
            return success();
        }
        return error::wrap("cannot check the file it would replace", existing.err());
    }
    const std::uint32_t type = existing->mode & fileTypeBits;
    if (type == folderType) {
        return error("is a folder; name the editor file to write");
    }
    // Compared by identity, so a link or another spelling of the template's name is caught too; as
    // an editor it would pass the last test below.
    if (existing->identity == templateInfo.identity) {
        return error("is the editor it would be made from; name another file");
    }
    // Settled before the read, since opening a pipe can block.
    if (type != regularFileType) {
        return error("is not a file but a pipe, a device or the like; name the editor file to write");
    }
    if ((existing->mode & ownerWrite) == 0) {
        return error("is read-only; it stays as it is");
    }
    const auto bytes = files.readFileUpTo(output, largestReadableProgram);
    if (!bytes) {
        return error::wrap("cannot check the file it would replace", bytes.err());
    }
    if (!editorExe::open(bytes->bytes)) {
        return error("is not a Vorlitane editor, so it is not replaced; name a new file or an editor");
    }
    return success();
}

result<void> checkMadeEditor(std::span<const std::uint8_t> made, std::span<const std::uint8_t> area) {
    const auto packed = dataAreaFileSet::open(area);
    if (!packed) {
        return error::wrap("the game files were packed wrongly", packed.err());
    }
    const auto editor = editorExe::open(made);
    if (!editor) {
        return error::wrap("an editor made from it would not open", editor.err());
    }
    // withDataArea replaces only the two descriptions it knows, so a template with some other text
    // fails here.
    if (!editor->describedAs(gameFilesDescription)) {
        return madeWrong("say in its version information that it carries the game's files");
    }
    const dataAreaFileSet& carried = editor->files();
    // Once the path lists are equal, the loop below misses no file, added or lost.
    if (carried.origin() != packed->origin() || carried.paths() != packed->paths()) {
        return madeWrong("carry the game files packed into it");
    }
    for (const std::string& path : packed->paths()) {
        const auto expected = packed->read(path);
        const auto found = carried.read(path);
        // Length counts too: a file cut from 10 bytes to 9 differs.
        if (!found || !std::equal(found->begin(), found->end(), expected->begin(), expected->end())) {
            return madeWrong("carry the game files packed into it: " + path + " differs");
        }
    }
    return success();
}

}  // namespace vorlitane
