#pragma once

// pgsave's command line: the commands and options it knows, read into one
// pgsaveCommand before anything is touched, and the text of --help.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/assignment_text.h"
#include "edit/edit_actions.h"
#include "edit/field_assignments.h"

namespace vorlitane {

// An edit as the command line names it.
struct actionName {
    std::string_view name;  // "heal-10"
    editAction action;
    std::string_view purpose;  // what it sets, for the usage text
};

// The seven edit actions in editAction order.
std::span<const actionName> actionNames();

struct pgsaveCommand {
    enum class kind { help, version, info, edit, restore, makeEditor, set, diff, equipment };

    kind what = kind::help;
    editAction action = actionSetPrestige;  // for kind::edit
    // Paths exactly as given: the saves; for make-editor the game folder,
    // then the editor to write.
    std::vector<std::string> operands;
    std::optional<std::string> gameDataFolder;       // --game-data
    std::optional<std::string> fromEditor;           // --from
    std::optional<std::string> unitList;             // --units as given
    std::optional<std::vector<std::int64_t>> units;  // --units read: ascending slots
    std::vector<setAssignment> assignments;          // for kind::set
    std::optional<std::string> unitClass;            // --class as given, for kind::equipment
    bool dryRun = false;                             // --dry-run
    bool json = false;                               // --json
    bool force = false;                              // --force: restore over play since the backup
    bool pay = false;                                // --pay: set pays equipment changes in prestige
};

// Reads the arguments that follow the program's name. Options may stand
// anywhere before "--", their values after a space or an "="; everything
// after "--" is a file name. A usage error
// comes back as a one-line phrase ("unknown action 'foo'").
result<pgsaveCommand> parseArguments(const std::vector<std::string>& args);

// The text of --help.
std::string usageText();

}  // namespace vorlitane
