#pragma once

#include <ostream>
#include <string>

#include "cli/run_pgsave.h"

namespace vorlitane {

// pgsave make-editor: writes a copy of the editor at `templatePath` that
// carries the game files of `gameFolder`, through a flushed temporary file
// beside `output`. Nothing is written unless every check passed.
int makeEditor(const std::string& gameFolder, const std::string& output, const std::string& templatePath,
               std::ostream& out, std::ostream& err, fileSystem& files);

// pgsave --version --from: which game files the editor at `path` carries.
int describeEditor(const std::string& path, std::ostream& out, std::ostream& err, fileSystem& files);

}  // namespace vorlitane
