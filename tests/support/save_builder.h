#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "savegame/file_set.h"
#include "savegame/game_data.h"
#include "savegame/save_layout.h"

namespace vorlitane::testing {

// The size of a save with the smallest accepted unit table offset.
inline constexpr std::size_t smallestSaveSize = layout::minimumSaveSize;  // 24202

// Fields of one unit record; everything else in the record stays as the
// builder's pseudo-random filling.
struct unitFields {
    std::uint8_t occupied = 1;
    std::uint8_t byte19 = 0;
    std::uint8_t byte20 = 1;
    std::uint16_t typeID = 1;
    std::uint16_t transportID = 0;
    std::uint8_t strength = 10;
    std::uint8_t fuel = 0;
    std::uint8_t ammunition = 0;
    std::uint8_t experienceLow = 0;       // record byte 39
    std::uint8_t experienceHundreds = 0;  // record byte 40
};

// Builds save images for tests. Bytes the editor does not read are
// deterministic pseudo-random (never all zeros), so that code reading a wrong
// byte is caught; every slot starts empty.
class saveBuilder {
public:
    explicit saveBuilder(std::size_t length = smallestSaveSize, std::uint32_t seed = 1);

    saveBuilder& scenario(std::uint8_t number);
    saveBuilder& turnsLeft(std::uint8_t turns);
    saveBuilder& prestige(std::uint16_t value);
    saveBuilder& unitAt(std::int64_t slot, const unitFields& fields = {});
    saveBuilder& recordByte(std::int64_t slot, std::size_t byte, std::uint8_t value);
    saveBuilder& byteAt(std::size_t offset, std::uint8_t value);

    std::size_t recordOffset(std::int64_t slot) const { return layout::recordOffset(bytes_.size(), slot); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Game files for tests, with limits and equipment values chosen by the test.
struct scenarioBytes {
    std::uint8_t primarySlots = 10;
    std::uint8_t secondarySlots = 5;
    std::uint8_t byte20 = 7;
    std::uint8_t turnLimit = 12;
    std::size_t size = 447;
};

// `variant` changes the filling only: files of one size and limits then still differ.
std::vector<std::uint8_t> makeScenarioFile(const scenarioBytes& limits, std::uint32_t variant = 0);
// A 21252-byte database; type t has full fuel (t * 7) % 90 except that types
// divisible by 5 have fuel 0, and full ammunition (t % 17) + 1.
std::vector<std::uint8_t> makeEquipmentFile();
// Gives type `type` of an equipment file the name `name`, NUL-padded.
void nameEquipment(std::vector<std::uint8_t>& equipment, std::size_t type, std::string_view name);
// All 38 scenarios with `limits`, each with a filling of its own (a file served
// under another number is seen), and the equipment file above.
memoryFileSet makeGameFiles(const scenarioBytes& limits = {});

}  // namespace vorlitane::testing
