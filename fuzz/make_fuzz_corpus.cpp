// Writes the seed corpus of the fuzz targets: a few descriptions of saves
// like the test builder's, from the smallest to a large one, plus the refusals
// at the length boundaries; a small game data area; and small editor files.
// Run: make_fuzz_corpus <corpus folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "exe/editor_exe.h"
#include "save_description.h"
#include "savegame/data_area.h"
#include "support/pe_builder.h"

namespace {

using namespace vorlitane::fuzzing;

std::vector<std::pair<std::string, saveDescription>> seeds() {
    std::vector<std::pair<std::string, saveDescription>> all;

    // Scenario 1 at the smallest length: active, destroyed, transported and
    // veteran units, and an occupied slot that is not current.
    saveDescription small;
    small.turnsLeft = 5;
    small.extraAction = 7;
    small.units = {
        {.slot = 1, .typeID = 3, .strength = 10, .fuel = 20, .experienceLow = 50},
        {.slot = 2, .typeID = 20, .transportID = 30, .byte20 = 24, .strength = 7, .experienceHundreds = 2},
        {.slot = 3, .typeID = 424, .strength = 0},
        // Type, transport and byte 20 all at the upper limits of their ranges.
        {.slot = 4, .kind = unitNearLimit, .typeID = 0x88, .transportID = 0x88, .byte20 = 0x88},
        {.slot = 81, .typeID = 15, .transportID = 424, .strength = 13, .experienceLow = 99, .experienceHundreds = 6},
        {.slot = 172, .kind = unitRaw, .typeID = 0, .byte20 = 0, .strength = 0, .byte19 = 9},
    };
    small.patches = {{fromEnd, 3750, 0x50}, {fromEnd, 3749, 0xC3}};  // prestige already 50000
    all.emplace_back("smallest_scenario1", small);

    // A longer save of a scenario with every slot current, units at both
    // ends of both ranges.
    saveDescription large;
    large.length = 24202 + 4000;
    large.seed = 77;
    large.scenario = 38;
    large.turnsLeft = 99;
    large.extraAction = -1;
    for (std::uint8_t slot : {1, 40, 80, 81, 130, 172}) {
        large.units.push_back({.slot = slot,
                               .typeID = static_cast<std::uint16_t>(slot * 2),
                               .strength = static_cast<std::uint8_t>(slot % 16)});
    }
    all.emplace_back("large_scenario38", large);

    // Refusals: the length boundaries, a bad unit, a bad turn counter.
    saveDescription shortSize;
    shortSize.length = 24004;
    all.emplace_back("length_24004", shortSize);
    saveDescription tooShort = shortSize;
    tooShort.length = 24201;
    all.emplace_back("length_24201", tooShort);
    saveDescription badUnit = small;
    badUnit.units[0].kind = unitRaw;
    badUnit.units[0].byte19 = 1;
    all.emplace_back("unit_byte19_set", badUnit);
    saveDescription badTurns = small;
    badTurns.flags = rawTurnsLeft;
    badTurns.turnsLeft = 200;
    all.emplace_back("turns_left_above_limit", badTurns);

    saveDescription raw;
    raw.flags = rawImage;
    raw.image = {'P', 'G', 0, 1, 2, 3};
    all.emplace_back("raw_bytes", raw);
    return all;
}

bool writeSeed(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    }
    return static_cast<bool>(out);
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Small editors with a 512-byte data area: a sound one, a made one, crafted
// ones that hide a part in the area, and one with a second section that has
// no raw data and a raw offset far past the end of the file.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> editorSeeds() {
    using namespace vorlitane;
    const testing::builtPe editor = testing::buildEditor(testing::smallDataArea(512), standInDescription);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> all;
    all.emplace_back("small_editor", editor.bytes);
    all.emplace_back("made_editor", editorExe::open(editor.bytes)->withDataArea(testing::smallDataArea(512, 7)));
    all.emplace_back("version_in_area", testing::withPartInArea(editor, testing::hiddenPart::versionInformation));
    all.emplace_back("headers_in_area", testing::withPartInArea(editor, testing::hiddenPart::peHeaders));
    auto empty = editor.bytes;
    const std::size_t second = editor.sectionHeader + 40;
    empty[0x40 + 6] = 2;
    put32(empty, second + 8, 0x1000);
    put32(empty, second + 12, 0x100000);
    put32(empty, second + 20, 0xFFFFF000);
    put32(empty, editor.section + editor.dataEntries[0], 0x100000);
    put32(empty, editor.section + editor.dataEntries[0] + 4, 0);
    all.emplace_back("section_without_raw_data", empty);
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    for (const char* target : {"fuzz_validate_save", "fuzz_transform_save"}) {
        std::filesystem::create_directories(root / target);
        for (const auto& [name, description] : seeds()) {
            const std::vector<std::uint8_t> bytes = encode(description);
            std::ofstream out(root / target / name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", (root / target / name).string().c_str());
                return 1;
            }
        }
    }

    // A small area of three files, one of them the equipment database, so
    // that the digest check is reached.
    const std::vector<std::uint8_t> equipment{1, 2, 3, 4, 5};
    const std::vector<std::uint8_t> scenario(40, 7);
    const std::vector<vorlitane::namedFile> files{
        {"PANZEQUP.EQP", equipment}, {"scenarios/GAME001.SCN", scenario}, {"scenarios/GAME002.SCN", {}}};
    const auto area = vorlitane::packDataArea(files, vorlitane::dataOrigin::gameFiles, 512);
    std::filesystem::create_directories(root / "fuzz_data_area");
    if (!writeSeed(root / "fuzz_data_area" / "three_files", *area)) {
        return 1;
    }
    std::filesystem::create_directories(root / "fuzz_editor_exe");
    for (const auto& [name, bytes] : editorSeeds()) {
        if (!writeSeed(root / "fuzz_editor_exe" / name, bytes)) {
            return 1;
        }
    }
    return 0;
}
