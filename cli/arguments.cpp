/*
 * Turns the words of a command line into one pgsaveCommand, or into an error that says what does
 * not fit. parseArguments first sorts the words into flags, option values and operands, then takes
 * the first operand as the command and checks the rest against it. checkModifiers refuses options
 * that the command does not take, so what and action must be set before it runs; readAssignments
 * serves set alone. The parser, actionNames and usageText share actionTable, so they agree on the
 * names of the edit actions.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <array>
#include <utility>

#include "cli/assignment_text.h"
#include "cli/unit_list.h"

#include "base/path.h"
#include "savegame/equipment_types.h"

namespace vorlitane {

namespace {

// The size comes from editActionCount, so an entry too many does not compile, while a missing one
// would leave an empty entry at the end. Names are matched exactly, case included.
constexpr std::array<actionName, editActionCount> actionTable{{
    {"set-prestige", actionSetPrestige, "set prestige to 50000"},
    {"heal-xp", actionHealToExperience, "heal units to 10 plus 1 per 100 experience, at most 15"},
    {"heal-10", actionHealToTen, "heal units to strength 10"},
    {"give-xp", actionGiveExperience, "set the experience of units to 500"},
    {"refuel", actionRefuelRearm, "give units the full fuel and ammunition of their equipment"},
    {"revive", actionReviveDestroyed, "bring the destroyed units back with strength 10"},
    {"reset-turn", actionResetTurn, "set the current turn back to 1"},
}};

// An option that takes a value: "--name VALUE" or "--name=VALUE".
struct valueOption {
    // Spelled with its dashes, as it is compared with the argument itself.
    std::string_view name;
    std::string_view what;  // for "--game-data needs a folder"
    // A pointer to the member that receives the value, so one piece of code in parseArguments can
    // fill whichever field the matched entry names.
    std::optional<std::string> pgsaveCommand::*field;
};

constexpr std::array<valueOption, 4> valueOptions{{
    {"--game-data", "a folder", &pgsaveCommand::gameDataFolder},
    {"--from", "an editor .exe", &pgsaveCommand::fromEditor},
    {"--units", "a list of slots", &pgsaveCommand::unitList},
    {"--class", "a class", &pgsaveCommand::unitClass},
}};

// Which commands take --units, --dry-run and --json; the others refuse them.
result<void> checkModifiers(const pgsaveCommand& parsed, const std::string& action) {
    using kind = pgsaveCommand::kind;
    // The range test relies on editAction keeping the per-unit actions in a row, from
    // actionHealToExperience to actionReviveDestroyed; an action put between them would accept
    // --units too. The kind is tested as well because action means something for an edit only.
    const bool perUnit =
        parsed.what == kind::edit && parsed.action >= actionHealToExperience && parsed.action <= actionReviveDestroyed;
    if (parsed.unitList && !perUnit) {
        return error("--units applies to heal-xp, heal-10, give-xp, refuel and revive, not to " + action);
    }
    // The three kinds that can write a save; only for these does a dry run differ from a real one.
    const bool changes = parsed.what == kind::edit || parsed.what == kind::set || parsed.what == kind::restore;
    if (parsed.dryRun && !changes) {
        return error("--dry-run applies to the actions, set and restore, not to " + action);
    }
    if (parsed.json && !changes && parsed.what != kind::info && parsed.what != kind::diff &&
        parsed.what != kind::equipment) {
        return error("--json applies to info, diff, equipment, the actions, set and restore, not to " + action);
    }
    if (parsed.pay && parsed.what != kind::set) {
        return error("--pay applies to set only, not to " + action);
    }
    if (parsed.unitClass && parsed.what != kind::equipment) {
        return error("--class applies to equipment only, not to " + action);
    }
    if (parsed.force && parsed.what != kind::restore) {
        return error("--force applies to restore only, not to " + action);
    }
    return {};
}

// set SAVE ASSIGNMENT...: the save first, whatever its name holds ("PG=1/GAME.SV1"),
// then at least one assignment. An assignment first with no assignment after
// it is a save left out or put last.
result<void> readAssignments(pgsaveCommand& parsed) {
    const auto& operands = parsed.operands;
    // The size is tested before operands[1] is read. "3.strength=12 GAME.SV1" is refused here
    // because the second word is no assignment, while "PG=1/GAME.SV1 3.strength=12" passes and its
    // first word is the save.
    if (operands.empty() ||
        (looksLikeAssignment(operands.front()) && (operands.size() < 2 || !looksLikeAssignment(operands[1])))) {
        return error("set takes a saved game first, then assignments such as 3.strength=12");
    }
    // Reached with a save and nothing after it.
    if (parsed.operands.size() < 2) {
        return error("set needs at least one assignment, such as 3.strength=12 or prestige=2000");
    }
    for (std::size_t i = 1; i < parsed.operands.size(); ++i) {
        // The shape is tested before parsing so that a second save, as in "set A.SV1 3.strength=12
        // B.SV1", gets a message about saves and not one about a badly written assignment.
        if (!looksLikeAssignment(parsed.operands[i])) {
            return error("set takes one saved game; '" + parsed.operands[i] + "' is no assignment");
        }
        auto assignment = parseAssignment(parsed.operands[i]);
        if (!assignment) {
            return std::move(assignment).err();
        }
        // The order of the command line is kept.
        parsed.assignments.push_back(std::move(*assignment));
    }
    // Leaves the save alone in operands, which then holds only saves, as it does for the other
    // commands that take some. This has to wait until the loop has read the assignments.
    parsed.operands.resize(1);
    // Only an equipment change counts: --pay with nothing but a transport assignment is refused,
    // in line with the usage text, which says that a transport is not paid for.
    const bool changesEquipment =
        std::any_of(parsed.assignments.begin(), parsed.assignments.end(),
                    [](const setAssignment& one) { return one.assignment.field == assignedField::equipment; });
    if (parsed.pay && !changesEquipment) {
        return error("--pay pays for equipment changes; give one, such as 3.equipment=14");
    }
    return {};
}

}  // namespace

// The span points into a constant table that lives as long as the program, so callers may keep it.
std::span<const actionName> actionNames() { return actionTable; }

// Options may stand before or after the command, since the command is looked for only when all
// words are sorted. The first problem met is the one reported, so a wrong option is named before a
// missing action or save.
result<pgsaveCommand> parseArguments(const std::vector<std::string>& args) {
    pgsaveCommand parsed;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& argument = args[i];
        // A lone "-" is a file name, as in most tools.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            // Once "--" was seen, every word lands here, even one such as "--json". An empty word
            // does too and is left to the checks of the command.
            parsed.operands.push_back(argument);
            continue;
        }
        // Only the first "--" is dropped; a later one is an operand like any other. "info --
        // -odd.SV1" thus reads a save whose name starts with a dash.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            help = true;
            continue;
        }
        if (argument == "--version") {
            version = true;
            continue;
        }
        // Giving one of these flags twice is harmless, unlike an option with a value. The chain
        // below picks the member to set and ends in dryRun, so a new flag must be added to this
        // condition and to the chain; added here alone, it would switch on a dry run.
        if (argument == "--dry-run" || argument == "--json" || argument == "--force" || argument == "--pay") {
            (argument == "--json"    ? parsed.json
             : argument == "--force" ? parsed.force
             : argument == "--pay"   ? parsed.pay
                                     : parsed.dryRun) = true;
            continue;
        }
        // Matches the bare name or the name with "=" right behind it, so "--unitsX" is not taken
        // for --units but reported as unknown.
        const auto option = std::find_if(valueOptions.begin(), valueOptions.end(), [&](const valueOption& entry) {
            return argument == entry.name || argument.rfind(std::string(entry.name) + "=", 0) == 0;
        });
        if (option == valueOptions.end()) {
            return error("unknown option '" + argument + "'");
        }
        const std::string name(option->name);
        std::optional<std::string>& field = parsed.*(option->field);
        // Tested before the value is stored, and for both spellings: "--units 1 --units=2" is
        // refused instead of the last one winning.
        if (field) {
            return error(name + " given twice");
        }
        // A longer argument can only be the "=" form here. For "--units=1,3" the name has 7
        // characters, so the value starts at 8 and is "1,3".
        if (argument.size() > name.size()) {
            field = argument.substr(name.size() + 1);
        } else if (i + 1 < args.size()) {
            // Moves the loop past the value. The next word is taken as it stands, even when it
            // starts with a dash.
            field = args[++i];
        }
        // Covers an option in the last place, which leaves the field unset, as well as "--units="
        // and an empty word, which leave it empty.
        if (!field || field->empty()) {
            return error(name + " needs " + std::string(option->what));
        }
    }
    // Decided after the loop, so --help wins over a missing or unknown action but not over an
    // unknown option. A fresh command is returned, which drops whatever else was collected.
    if (help) {
        return pgsaveCommand{};
    }
    if (version) {
        // fromEditor is not refused here, as --version can report on another editor.
        if (parsed.gameDataFolder) {
            return error("--game-data does not apply to --version");
        }
        if (parsed.unitList || parsed.dryRun || parsed.json || parsed.force || parsed.pay || parsed.unitClass) {
            return error("--units, --dry-run, --json, --force, --pay and --class do not apply to --version");
        }
        parsed.what = pgsaveCommand::kind::version;
        // Words beside --version are ignored, not refused.
        parsed.operands.clear();
        return parsed;
    }
    if (parsed.operands.empty()) {
        return error("no action given");
    }

    // A copy, not a reference: the erase below moves the other operands forward, and a reference
    // would then show the next one. From here on operands holds only what follows the command.
    const std::string action = parsed.operands.front();
    parsed.operands.erase(parsed.operands.begin());
    // --version has returned by now, so make-editor is the one command left that takes --from.
    if (parsed.fromEditor && action != "make-editor") {
        return error("--from applies to make-editor and --version only");
    }
    if (action == "make-editor") {
        // make-editor has its own refusals and does not go through checkModifiers, so a new
        // modifier has to be added here and to the --version check as well.
        if (parsed.unitList || parsed.dryRun || parsed.json || parsed.force || parsed.pay || parsed.unitClass) {
            return error("make-editor takes no --units, --dry-run, --json, --force, --pay or --class");
        }
        if (parsed.gameDataFolder) {
            return error("make-editor takes the game folder as its first argument, not --game-data");
        }
        if (parsed.operands.size() != 2) {
            return error("make-editor takes a game folder and the editor to write");
        }
        // A name made of white space alone is refused; any other is kept as typed, with its outer
        // spaces.
        if (trimWhiteSpace(parsed.operands[1]).empty()) {
            return error("make-editor needs a name for the editor to write");
        }
        parsed.what = pgsaveCommand::kind::makeEditor;
        return parsed;
    }
    if (action == "info") {
        if (parsed.operands.size() != 1) {
            return error("info takes exactly one saved game");
        }
        // Must be set before checkModifiers, which decides by it.
        parsed.what = pgsaveCommand::kind::info;
        if (auto checked = checkModifiers(parsed, action); !checked) {
            return std::move(checked).err();
        }
        return parsed;
    }
    if (action == "equipment") {
        parsed.what = pgsaveCommand::kind::equipment;
        if (auto checked = checkModifiers(parsed, action); !checked) {
            return std::move(checked).err();
        }
        if (parsed.unitClass) {
            // Only tests the text, so that an unknown class is reported as a command-line error;
            // the parsed class is dropped and unitClass keeps the words as typed.
            if (auto known = parseClass(*parsed.unitClass); !known) {
                return std::move(known).err();
            }
        }
        if (!parsed.operands.empty()) {
            return error("equipment takes no saved game; it lists the game data's equipment");
        }
        return parsed;
    }
    if (action == "set") {
        parsed.what = pgsaveCommand::kind::set;
        // Modifiers come first, so "set --units 3" is told that --units does not apply before any
        // word is looked at as an assignment.
        if (auto checked = checkModifiers(parsed, action); !checked) {
            return std::move(checked).err();
        }
        if (auto read = readAssignments(parsed); !read) {
            return std::move(read).err();
        }
        return parsed;
    }
    if (action == "restore") {
        // restore, diff and the edit actions differ only in the kind set here; they share the
        // checks below, as each takes one or more saves.
        parsed.what = pgsaveCommand::kind::restore;
    } else if (action == "diff") {
        parsed.what = pgsaveCommand::kind::diff;
    } else {
        // Searched last, so a table entry named like one of the commands above could not be
        // reached.
        const auto found = std::find_if(actionTable.begin(), actionTable.end(),
                                        [&action](const actionName& entry) { return entry.name == action; });
        if (found == actionTable.end()) {
            return error("unknown action '" + action + "'");
        }
        parsed.what = pgsaveCommand::kind::edit;
        parsed.action = found->action;
    }
    if (auto checked = checkModifiers(parsed, action); !checked) {
        return std::move(checked).err();
    }
    // checkModifiers has let the list through only for a per-unit edit. Without --units, units
    // keeps its initial value.
    if (parsed.unitList) {
        auto units = parseUnitList(*parsed.unitList);
        if (!units) {
            return std::move(units).err();
        }
        parsed.units = std::move(*units);
    }
    if (parsed.operands.empty()) {
        return error(action + " needs at least one saved game");
    }
    return parsed;
}

// The lines of the edit actions come from actionTable, so a new action shows up by itself. The
// limits, the options and the other commands are written out by hand and have to follow the code.
std::string usageText() {
    std::string text =
        "Usage: pgsave [--game-data FOLDER] [--json] info SAVE\n"
        "       pgsave [--game-data FOLDER] [--dry-run] [--json] ACTION [--units LIST] SAVE...\n"
        "       pgsave [--game-data FOLDER] [--dry-run] [--json] [--pay] set SAVE ASSIGNMENT...\n"
        "       pgsave [--game-data FOLDER] [--dry-run] [--json] [--force] restore SAVE...\n"
        "       pgsave [--game-data FOLDER] [--json] diff SAVE...\n"
        "       pgsave [--game-data FOLDER] [--json] equipment [--class CLASS]\n"
        "       pgsave make-editor FOLDER OUTPUT.exe [--from EDITOR.exe]\n"
        "       pgsave --help | --version [--from EDITOR.exe]\n"
        "\n"
        "Shows and edits saved games of Panzer General (GAME.SV*) in place,\n"
        "like the Vorlitane editor window. The first edit that changes a save\n"
        "keeps the original beside it as SAVE.bak; a later edit never replaces it.\n"
        "Play-by-email saves (PBM.*) and backups (*.bak) are refused.\n"
        "\n"
        "  info          the scenario, the turn and the current units\n";
    for (const actionName& entry : actionTable) {
        std::string name(entry.name);
        // Pads the name so that the purposes line up with the handwritten entries: "refuel" gets 8
        // spaces and, after the indent of 2, its purpose starts 16 characters in, as that of info
        // does. A name over 14 characters would be cut.
        name.resize(14, ' ');
        text += "  " + name + std::string(entry.purpose) + "\n";
    }
    text +=
        "  set           set single values by hand (see below)\n"
        "  restore       put the original back from SAVE.bak (the backup stays);\n"
        "                a save the game wrote again since (bytes no edit\n"
        "                writes) is restored only with --force\n"
        "  diff          list what differs between SAVE.bak and SAVE\n"
        "  equipment     list the game data's equipment: number, name, class,\n"
        "                movement, fuel, ammunition, price in prestige, the first\n"
        "                month and year and the last year; --class CLASS (0 to 17\n"
        "                or a name: tank, anti-tank, land transport...) lists one class\n"
        "  make-editor   write a copy of the Windows editor that carries the game\n"
        "                files of FOLDER; the copy is made from EDITOR.exe, by\n"
        "                default vorlitane.exe beside pgsave\n"
        "\n"
        "Units are the current scenario's units. Only revive touches destroyed units.\n"
        "\n"
        "--units LIST limits heal-xp, heal-10, give-xp, refuel and revive to the units\n"
        "in the slots of LIST (1,3,81-84). Each must be a current unit, active for\n"
        "the first four and destroyed for revive; otherwise nothing is written.\n"
        "\n"
        "set takes assignments SLOT.FIELD=VALUE (active units only) and prestige=N,\n"
        "turn=N, within what the actions themselves write:\n"
        "  SLOT.strength=N    1 to 15\n"
        "  SLOT.experience=N  0 to 500\n"
        "  SLOT.fuel=N|full   0 to the fuel that refuel gives the unit\n"
        "  SLOT.ammo=N|full   0 to the full ammunition of the unit's type\n"
        "  prestige=N         0 to 50000\n"
        "  turn=N             1 to the scenario's turn limit\n"
        "  SLOT.equipment=T   another equipment type (number or name) of the unit's class\n"
        "  SLOT.transport=T   a land transport (class 15), or none\n"
        "Every assignment is checked first: one that does not fit writes nothing.\n"
        "\n"
        "An equipment change works as the game's upgrade: the new type must be of\n"
        "the same class and no transport; fuel and ammo above what the new equipment\n"
        "holds when full come down to it; strength and experience stay. Only\n"
        "equipment that moves by leg or is towed keeps or takes a transport; other\n"
        "equipment loses it. With --pay, prestige goes down by the difference of the\n"
        "two list prices (never up; a transport given is not paid for), and a save\n"
        "with too little prestige is refused; without it prestige stays. The game\n"
        "checks nothing more when it loads the save.\n"
        "\n"
        "--dry-run lists what an action, set or restore would change, one line per\n"
        "change (SAVE: slot 3 (NAME) strength 7 -> 10), and writes nothing, no\n"
        "backup either. set lists its changes always. --json writes one JSON object\n"
        "per save, one line each; its keys are described in docs/pgsave-json.md,\n"
        "which both packages carry beside pgsave.\n"
        "\n"
        "--game-data FOLDER uses the game's own files instead of those built into\n"
        "pgsave: FOLDER is the game's DAT folder, or the folder that holds it (the\n"
        "game's folder, the CD's root). A pgsave without game data, given no\n"
        "--game-data, looks for the game's files beside each save (its folder and\n"
        "one or two folders up, each with its DAT folder) and says which it used.\n"
        "--version says which files pgsave carries, and with --from which files\n"
        "an editor carries.\n"
        "\n"
        "On Windows, run pgsave in a command prompt opened in its folder; in\n"
        "PowerShell type it as .\\pgsave.\n"
        "\n"
        "Exit status: 0 when every save was read or edited (also when nothing needed\n"
        "changing) and every file was written, 1 when any save, editor or output\n"
        "failed or the output could not be written, 2 for a wrong command line, a\n"
        "game folder without usable files, or a save without game files beside it.\n";
    return text;
}

}  // namespace vorlitane
