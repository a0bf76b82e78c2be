#pragma once

// The units window's commands against a fake screen and files: the screen,
// the sample save and the fixture that the tests of the commands share.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_pgsave.h"
#include "savegame/equipment_types.h"
#include "support/fake_file_system.h"
#include "support/save_builder.h"
#include "window/units_commands.h"

namespace vorlitane::testing {

// Records what the commands show, in order, and answers each Yes/No box from
// a queue; `whileAsked` runs inside the box, as another program might.
class fakeUnitsScreen final : public unitsScreen {
public:
    std::vector<std::string> events;
    std::deque<bool> answers;
    std::function<void()> whileAsked;
    std::vector<shownSave> shown;

    void infoBox(const std::string& text) override { events.push_back("info: " + text); }
    void errorBox(const std::string& text) override { events.push_back("error: " + text); }
    bool askYesNo(const std::string& text) override {
        events.push_back("ask: " + text);
        if (whileAsked) {
            whileAsked();
        }
        if (answers.empty()) {
            ADD_FAILURE() << "question without a prepared answer: " << text;
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void setMainStatus(const std::string& text) override { events.push_back("status: " + text); }
    void show(const shownSave& save) override { shown.push_back(save); }
    void showReadFailure(const std::string& path, const std::string& text) override {
        events.push_back("unreadable " + path + ": " + text);
    }
};

// Scenario 5 (turn limit 12) at turn 4 with prestige 1000; type t has full
// fuel (t * 7) % 90 (none for multiples of 5) and full ammunition t % 17 + 1.
inline std::vector<std::uint8_t> sampleSave() {
    return saveBuilder()
        .scenario(5)
        .turnsLeft(9)
        .prestige(1000)
        .unitAt(
            1,
            unitFields{
                .typeID = 3, .strength = 12, .fuel = 4, .ammunition = 1, .experienceLow = 50, .experienceHundreds = 1})
        .unitAt(2, unitFields{.typeID = 4, .strength = 0})
        .unitAt(3,
                unitFields{.typeID = 7, .transportID = 9, .strength = 7, .experienceLow = 20, .experienceHundreds = 5})
        .unitAt(81, unitFields{.typeID = 11, .strength = 10, .fuel = 2})
        .bytes();
}

// The test files with names for the sample's types; type 4's is no ASCII,
// and type 7's ends at a NUL.
inline memoryFileSet namedGameFiles() {
    memoryFileSet files = testing::makeGameFiles({.primarySlots = 10, .secondarySlots = 5, .turnLimit = 12});
    std::vector<std::uint8_t> equipment = testing::makeEquipmentFile();
    const std::pair<int, std::string> names[] = {{1, "Infantry"},        {3, "Pz IIIJ"},
                                                 {4, "Sd.Kfz.\xE4\x1B"}, {7, std::string("Tiger\0I", 7)},
                                                 {9, "Opel Blitz"},      {11, "Bf109e"}};
    for (const auto& [type, name] : names) {
        testing::nameEquipment(equipment, static_cast<std::size_t>(type), name);
    }
    // Tanks for an equipment change (class 1, tracked, with prices); their
    // fuel and ammunition stay makeEquipmentFile's.
    testing::nameEquipment(equipment, 12, "Pz IVD");
    for (const auto& [type, cost] : {std::pair<std::size_t, std::uint8_t>{3, 10}, {7, 30}, {12, 25}}) {
        const std::size_t record = 2 + type * equipmentRecordSize;
        equipment[record + equipmentClassByte] = 1;
        equipment[record + equipmentMovementByte] = 0;
        equipment[record + equipmentCostByte] = cost;
    }
    for (const auto& [type, unitClass] : {std::pair<std::size_t, std::uint8_t>{1, 0}, {4, 2}, {11, 8}}) {
        equipment[2 + type * equipmentRecordSize + equipmentClassByte] = unitClass;
    }
    files.put("PANZEQUP.EQP", std::move(equipment));
    return files;
}

class unitsEditorTest : public ::testing::Test {
protected:
    unitsEditorTest() : gameFiles_(namedGameFiles()), data_(gameFiles_) { EXPECT_TRUE(data_.loadEquipment().ok()); }

    static constexpr const char* savePath = "/saves/GAME.SV1";
    static constexpr const char* copyPath = "/copy/GAME.SV1";

    std::vector<std::uint8_t> read(const std::string& path) const {
        return files_.contents(path).value_or(std::vector<std::uint8_t>{});
    }

    void openSample() {
        files_.putFile(savePath, sampleSave());
        ASSERT_TRUE(units_.open(savePath)) << ::testing::PrintToString(screen_.events);
        screen_.events.clear();
    }

    // pgsave's output lines for `args` over the same files and data.
    std::vector<std::string> pgsave(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        const pgsaveSetup setup{files_, data_, false, "", "", true};
        EXPECT_EQ(runPgsave(args, out, err, setup), exitSuccess) << err.str();
        std::vector<std::string> lines;
        std::istringstream text(out.str());
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // pgsave's lines name the save by its path, the window's boxes by its name.
    static std::vector<std::string> byName(std::vector<std::string> lines, const std::string& path) {
        for (std::string& line : lines) {
            if (line.rfind(path + ": ", 0) == 0) {
                line = "GAME.SV1: " + line.substr(path.size() + 2);
            }
        }
        return lines;
    }

    memoryFileSet gameFiles_;
    gameData data_;
    testing::fakeFileSystem files_;
    fakeUnitsScreen screen_;
    unitsEditor units_{screen_, files_, data_};
};

}  // namespace vorlitane::testing
