#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "platform/file_system.h"

// The checks make-editor makes before it writes a byte: where an editor may
// be written, and that the bytes it is about to write are a working editor.
namespace vorlitane {

// Whether `output` may receive a made editor: it names nothing yet, or an
// editor of ours that may be written and that is not the template (compared
// by file identity, so no other spelling or link of the template passes).
// Anything else is refused: a folder, a pipe, a device, a read-only file, and
// every file that does not open as our editor (a save, a game file, a
// program, pgsave itself).
result<void> checkEditorOutput(fileSystem& files, const std::string& output, const fileInfo& templateInfo);

// Whether `made` opens as our editor, describes itself as one that carries
// the game's own files, and carries exactly the files of `area`, byte for
// byte. A template whose headers or version information lie in its data
// area's unused bytes fails here.
result<void> checkMadeEditor(std::span<const std::uint8_t> made, std::span<const std::uint8_t> area);

}  // namespace vorlitane
