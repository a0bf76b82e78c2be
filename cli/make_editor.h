#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/run_pgsave.h"

// pgsave's commands on editors rather than saves: make-editor, and --version
// with what the editor given by --from carries.
namespace vorlitane {

// pgsave make-editor: writes a copy of the editor at `templatePath` that
// carries the game files of `gameFolder`, through a flushed temporary file
// beside `output`. Nothing is written unless every check passed.
int makeEditor(const std::string& gameFolder, const std::string& output, const std::string& templatePath,
               std::ostream& out, std::ostream& err, fileSystem& files);

// pgsave --version: this program's version and game data; with `fromEditor`
// also which game files that editor carries.
int showVersion(const std::optional<std::string>& fromEditor, const std::string& builtinDescription, std::ostream& out,
                std::ostream& err, fileSystem& files);

}  // namespace vorlitane
