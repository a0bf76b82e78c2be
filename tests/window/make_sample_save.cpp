// Writes a sample saved game for trying the editor: a save of scenario 1 that
// validates against the game data compiled into the program, or against the
// game files in a folder (a player's DAT folder, as pgsave --game-data reads
// it). It never replaces a file: an existing file at the path is an error.
//
//   make_sample_save <path of the new save> [game data folder]
//
// It takes no options: --help shows the usage, and any other argument that
// begins with "-" is refused rather than taken for a file name (write
// ./-name for such a file).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/text.h"
#include "edit/edit_file.h"
#include "platform/safe_write.h"
#include "savegame/game_data.h"
#include "savegame/game_folder.h"
#include "savegame/validate.h"
#include "support/save_builder.h"

namespace {

using namespace vorlitane;

int makeSample(const std::string& path, gameData& data) {
    const auto limits = data.loadScenario(1);
    if (!limits) {
        std::fprintf(stderr, "make_sample_save: %s\n", limits.err().text().c_str());
        return 1;
    }
    // Turn 4, low prestige, worn and destroyed units: every edit button has
    // something to do.
    testing::saveBuilder save;
    save.scenario(1).turnsLeft(static_cast<std::uint8_t>(limits->turnLimit - 3)).prestige(640);
    const testing::unitFields units[] = {
        {.typeID = 12, .strength = 10, .fuel = 3, .ammunition = 1, .experienceLow = 40, .experienceHundreds = 2},
        {.typeID = 57, .transportID = 300, .strength = 6, .experienceLow = 90},
        {.typeID = 101, .strength = 0},
        {.typeID = 140, .strength = 13, .fuel = 20, .ammunition = 4, .experienceLow = 10, .experienceHundreds = 3},
        {.typeID = 222, .strength = 4, .ammunition = 2, .experienceHundreds = 1},
        {.typeID = 318, .strength = 0, .experienceLow = 75},
    };
    std::int64_t slot = 1;
    for (const auto& fields : units) {
        if (slot > limits->primarySlots) {
            break;
        }
        save.unitAt(slot++, fields);
    }
    if (limits->secondarySlots > 0) {
        save.unitAt(81, {.typeID = 77, .strength = 8, .fuel = 10, .experienceLow = 60});
    }

    if (const auto check = validateSave(save.bytes(), data); !check) {
        std::fprintf(stderr, "make_sample_save: the sample does not validate: %s\n", check.err().text().c_str());
        return 1;
    }
    if (const auto written = writeNewFile(systemFileSystem(), path, save.bytes(), 0644); !written) {
        std::fprintf(stderr, "make_sample_save: %s\n", written.err().text().c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}

int makeSample(const std::string& path, const std::string& gameDataFolder) {
    if (gameDataFolder.empty()) {
        return makeSample(path, builtinGameData());
    }
    const auto folder = readGameFolder(gameDataFolder, systemFileSystem());
    if (!folder) {
        std::fprintf(stderr, "make_sample_save: %s\n", folder.err().text().c_str());
        return 1;
    }
    gameData data(folder->files);
    return makeSample(path, data);
}

constexpr const char* usage = "usage: make_sample_save <path of the new save> [game data folder]\n";

// Exit status 0 for --help, 2 for a wrong command line.
int run(const std::vector<std::string>& arguments) {
    for (const auto& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::printf("%s", usage);
            return 0;
        }
    }
    for (const auto& argument : arguments) {
        if (argument.size() > 1 && argument.front() == '-') {
            std::fprintf(stderr, "make_sample_save: unknown option %s\n%s", argument.c_str(), usage);
            return 2;
        }
    }
    if (arguments.size() != 1 && arguments.size() != 2) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    return makeSample(arguments[0], arguments.size() == 2 ? arguments[1] : "");
}

// A failure to allocate is the one exception left: said, not escaped.
int fail(const std::exception& failure) {
    std::fprintf(stderr, "make_sample_save: %s\n", failure.what());
    return 1;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    try {
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i) {
            arguments.push_back(fromUtf16(std::wstring_view(argv[i])));
        }
        return run(arguments);
    } catch (const std::exception& failure) {
        return fail(failure);
    }
}
#else
int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& failure) {
        return fail(failure);
    }
}
#endif
