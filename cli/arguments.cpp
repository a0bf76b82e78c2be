#include "cli/arguments.h"

#include <algorithm>
#include <array>

namespace vorlitane {

namespace {

constexpr std::array<actionName, editActionCount> actionTable{{
    {"set-prestige", actionSetPrestige, "set prestige to 50000"},
    {"heal-xp", actionHealToExperience, "heal units to 10 plus 1 per 100 experience, at most 15"},
    {"heal-10", actionHealToTen, "heal units to strength 10"},
    {"give-xp", actionGiveExperience, "set the experience of units to 500"},
    {"refuel", actionRefuelRearm, "give units the full fuel and ammunition of their equipment"},
    {"revive", actionReviveDestroyed, "bring the destroyed units back with strength 10"},
    {"reset-turn", actionResetTurn, "set the current turn back to 1"},
}};

}  // namespace

std::span<const actionName> actionNames() { return actionTable; }

result<pgsaveCommand> parseArguments(const std::vector<std::string>& args) {
    std::vector<std::string> operands;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    for (const std::string& argument : args) {
        // A lone "-" is a file name, as in most tools.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            operands.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else {
            return error("unknown option '" + argument + "'");
        }
    }
    if (help) {
        return pgsaveCommand{pgsaveCommand::kind::help, actionSetPrestige, {}};
    }
    if (version) {
        return pgsaveCommand{pgsaveCommand::kind::version, actionSetPrestige, {}};
    }
    if (operands.empty()) {
        return error("no action given");
    }

    const std::string action = operands.front();
    std::vector<std::string> saves(operands.begin() + 1, operands.end());
    if (action == "info") {
        if (saves.size() != 1) {
            return error("info takes exactly one saved game");
        }
        return pgsaveCommand{pgsaveCommand::kind::info, actionSetPrestige, std::move(saves)};
    }
    const auto found = std::find_if(actionTable.begin(), actionTable.end(),
                                    [&action](const actionName& entry) { return entry.name == action; });
    if (found == actionTable.end()) {
        return error("unknown action '" + action + "'");
    }
    if (saves.empty()) {
        return error(action + " needs at least one saved game");
    }
    return pgsaveCommand{pgsaveCommand::kind::edit, found->action, std::move(saves)};
}

std::string usageText() {
    std::string text =
        "Usage: pgsave info SAVE\n"
        "       pgsave ACTION SAVE...\n"
        "       pgsave --help | --version\n"
        "\n"
        "Shows and edits saved games of Panzer General (GAME.SV*) in place,\n"
        "like the Vorlitane editor window. The first edit that changes a save\n"
        "keeps the original beside it as SAVE.bak; a later edit never replaces it.\n"
        "Play-by-email saves (PBM.*) and backups (*.bak) are refused.\n"
        "\n"
        "  info          the scenario, the turn and the current units\n";
    for (const actionName& entry : actionTable) {
        std::string name(entry.name);
        name.resize(14, ' ');
        text += "  " + name + std::string(entry.purpose) + "\n";
    }
    text +=
        "\n"
        "Units are the current scenario's units. Only revive touches destroyed units.\n"
        "\n"
        "Exit status: 0 when every save was read or edited (also when nothing needed\n"
        "changing), 1 when any save failed or the output could not be written, 2 for\n"
        "a wrong command line.\n";
    return text;
}

}  // namespace vorlitane
