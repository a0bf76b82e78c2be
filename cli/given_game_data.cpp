/*
 * Turns the folder named on the command line into loaded game data, or into one escaped error
 * line.
 */
#include "cli/given_game_data.h"

#include "base/printable.h"

namespace vorlitane {

bool readGivenGameData(const pgsaveCommand& command, fileSystem& files, std::ostream& err, givenGameData& given) {
    if (!command.gameDataFolder) {
        return true;
    }
    auto read = readGameFolder(*command.gameDataFolder, files);
    if (!read) {
        err << "pgsave: " << printableName(*command.gameDataFolder) << ": " << printableName(read.err().text()) << '\n'
            << std::flush;
        return false;
    }
    given.folder.emplace(std::move(*read));
    // Built over the files held in `given.folder`, so the folder must be in place first.
    given.data.emplace(given.folder->files);
    return true;
}

}  // namespace vorlitane
