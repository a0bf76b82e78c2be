#include "cli/run_pgsave.h"

#include <algorithm>
#include <optional>

#include "base/printable.h"
#include "cli/arguments.h"
#include "cli/equipment_command.h"
#include "cli/game_data_beside.h"
#include "cli/given_game_data.h"
#include "cli/make_editor.h"
#include "cli/save_commands.h"
#include "savegame/game_folder.h"

namespace vorlitane {

namespace {

// The game's files beside each save, for a pgsave that carries none: all
// are found before any save is touched, and each folder is named once.
int useDataBesideSaves(const pgsaveCommand& command, gameDataBesideSaves& beside, saveReader& reader,
                       std::ostream& err) {
    std::vector<std::string> folders;
    bool missing = false;
    for (const std::string& path : command.operands) {
        const auto found = beside.find(path);
        if (!found && found.err().code() != errorCode::notFound) {
            err << "pgsave: " << printableName(found.err().text()) << '\n' << std::flush;
            return exitUsage;
        }
        if (!found) {
            err << (missing ? "" : noGameDataText);
            // With --json also an object, as for every other save that fails.
            reader.reportFailure(path, found.err());
            missing = true;
            continue;
        }
        if (std::find(folders.begin(), folders.end(), found->dataFolder) == folders.end()) {
            folders.push_back(found->dataFolder);
            err << "pgsave: using the game's files in " << printableName(found->dataFolder) << '\n';
        }
        reader.useBeside(path, found->data, found->dataFolder);
    }
    err << std::flush;
    return missing ? exitUsage : exitSuccess;
}

// The commands on saves, over the player's own files when they are given:
// those are checked before any save is touched.
int runOnSaves(const pgsaveCommand& command, std::ostream& out, std::ostream& err, const pgsaveSetup& setup) {
    givenGameData given;
    if (!readGivenGameData(command, setup.files, err, given)) {
        return exitUsage;
    }
    std::optional<gameData>& folderData = given.data;
    // Before the reader, which keeps what is found here.
    gameDataBesideSaves beside(setup.files);
    saveReader reader(out, err, setup.files, folderData ? *folderData : setup.builtinData,
                      !folderData && setup.builtinIsStandIn, command.json);
    if (!folderData && !setup.builtinCarriesData) {
        if (const int status = useDataBesideSaves(command, beside, reader, err); status != exitSuccess) {
            return status;
        }
    }
    switch (command.what) {
    case pgsaveCommand::kind::info:
        return showInfo(command, out, reader);
    case pgsaveCommand::kind::restore:
        return restoreSaves(command, out, reader);
    case pgsaveCommand::kind::diff:
        return diffSaves(command, out, reader);
    default:
        return editSaves(command, out, reader);
    }
}

int runCommand(const pgsaveCommand& command, std::ostream& out, std::ostream& err, const pgsaveSetup& setup) {
    switch (command.what) {
    case pgsaveCommand::kind::help:
        out << usageText() << std::flush;
        return exitSuccess;
    case pgsaveCommand::kind::version:
        return showVersion(command.fromEditor, setup.builtinDescription, out, err, setup.files);
    case pgsaveCommand::kind::makeEditor:
        return makeEditor(command.operands[0], command.operands[1], command.fromEditor.value_or(setup.defaultEditor),
                          out, err, setup.files);
    case pgsaveCommand::kind::equipment:
        return listEquipmentTypes(command, out, err, setup);
    case pgsaveCommand::kind::info:
    case pgsaveCommand::kind::edit:
    case pgsaveCommand::kind::restore:
    case pgsaveCommand::kind::set:
    case pgsaveCommand::kind::diff:
        break;
    }
    return runOnSaves(command, out, err, setup);
}

}  // namespace

int runPgsave(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const pgsaveSetup& setup) {
    const auto command = parseArguments(args);
    if (!command) {
        // The phrase quotes the argument as given: escaped, it cannot move the
        // cursor or forge a second line.
        err << "pgsave: " << printableName(command.err().text()) << "; try 'pgsave --help'\n" << std::flush;
        return exitUsage;
    }
    const int status = runCommand(*command, out, err, setup);
    // Output that was lost (a full disk, a closed pipe) is no success.
    if (!out.good()) {
        err << "pgsave: cannot write the output\n" << std::flush;
        return exitSaveFailed;
    }
    return err.good() ? status : exitSaveFailed;
}

}  // namespace vorlitane
