/*
 * Compares two save images and names each difference it knows a field for. Both images are
 * validated and matched in length and scenario first, since the comparison reads the same offsets
 * in each. Each listed change also marks its bytes in a map as long as the save. A last pass over
 * the whole image counts the differing bytes left unmarked, so a difference is either named or
 * counted in otherBytes.
 */
#include "edit/change_list.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "savegame/save_layout.h"
#include "savegame/validate.h"

namespace vorlitane {

namespace {

// A field of a unit record: one byte, a 16-bit number, or experience's two bytes.
struct unitField {
    // fieldChange keeps this name as a view, so it has to be text that lasts as long as the
    // program, as the literals below do.
    std::string_view name;
    // Counted from the start of the record. For a 16-bit field this is the low byte, with the high
    // byte right after it; for experience it is the byte below the hundreds.
    std::size_t byte;
    bool isExperience = false;
    bool is16Bit = false;
};

// Changes within a unit are listed in the order of this table. A byte of the record that has no
// entry here can still show up, but only in the count of other bytes.
constexpr std::array<unitField, 9> unitFields{{
    {"type", layout::typeIdByte, false, true},
    {"transport", layout::transportIdByte, false, true},
    {"strength", layout::strengthByte},
    {"experience", layout::experienceLowByte, true},
    {"fuel", layout::fuelByte},
    {"ammo", layout::ammunitionByte},
    {"byte41", layout::reviveByte41},
    {"byte42", layout::reviveByte42},
    {"byte44", layout::reviveByte44},
}};

// Experience's two bytes by themselves, for a value stored anew in another
// form: validation accepts 500 as 4 hundreds and 100, which give-xp writes
// as 5 and 0.
constexpr std::array<unitField, 2> experienceBytes{{
    {"byte39", layout::experienceLowByte},
    {"byte40", layout::experienceHundredsByte},
}};

// Experience is its hundreds byte times 100 plus the low byte, so 3 and 20 make 320. A 16-bit
// field has its low byte first, so the bytes 44 and 1 make 300.
std::int64_t fieldValue(std::span<const std::uint8_t> save, std::size_t record, const unitField& field) {
    if (field.isExperience) {
        return std::int64_t{save[record + layout::experienceHundredsByte]} * 100 + save[record + field.byte];
    }
    if (field.is16Bit) {
        return save[record + field.byte] | (std::int64_t{save[record + field.byte + 1]} << 8);
    }
    return save[record + field.byte];
}

std::int64_t prestigeOf(std::span<const std::uint8_t> save) {
    const auto offset = layout::prestigeOffset(save.size());
    return save[offset] | (std::int64_t{save[offset + 1]} << 8);
}

// The slots listed in either image, ascending.
std::vector<std::int64_t> listedSlots(const validatedSave& before, const validatedSave& after) {
    // Both images contribute, so a unit that only one of them lists is still compared. Most slots
    // come in twice and are reduced to one by the sort and unique, which needs equal slots side by
    // side.
    std::vector<std::int64_t> slots;
    for (const auto* save : {&before, &after}) {
        for (const unit& listed : save->units) {
            slots.push_back(listed.slot);
        }
    }
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    return slots;
}

}  // namespace

result<changeList> listChanges(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                               gameData& data) {
    auto old = validateSave(before, data);
    if (!old) {
        return error::wrap("the earlier save is not valid", std::move(old).err());
    }
    auto current = validateSave(after, data);
    if (!current) {
        return error::wrap("the later save is not valid", std::move(current).err());
    }
    // This has to come before the first record is read: the offsets below are worked out from
    // before.size() and used in both images.
    if (before.size() != after.size()) {
        return error("the two saves differ in length (" + std::to_string(before.size()) + " and " +
                     std::to_string(after.size()) + " bytes): not one game");
    }
    if (old->summary.scenario != current->summary.scenario) {
        return error("the two saves hold different scenarios (" + std::to_string(old->summary.scenario) + " and " +
                     std::to_string(current->summary.scenario) + ")");
    }

    changeList listed;
    // Bytes of the listed changes; a differing byte outside them counts as
    // another byte.
    std::vector<bool> covered(before.size(), false);
    for (const std::int64_t slot : listedSlots(*old, *current)) {
        const std::size_t record = layout::recordOffset(before.size(), slot);
        // Taken from the later image, so a unit whose type changed carries its new type on each of
        // its changes.
        const std::int64_t typeID = after[record + layout::typeIdByte] | (after[record + layout::typeIdByte + 1] << 8);
        const auto list = [&](const unitField& field) {
            const std::int64_t oldValue = fieldValue(before, record, field);
            const std::int64_t newValue = fieldValue(after, record, field);
            if (oldValue == newValue) {
                return;
            }
            listed.changes.push_back({slot, typeID, field.name, oldValue, newValue});
            covered[record + field.byte] = true;
            if (field.isExperience) {
                // The value comes from both bytes, so both are accounted for even when only one of
                // them differs.
                covered[record + layout::experienceHundredsByte] = true;
            }
            if (field.is16Bit) {
                covered[record + field.byte + 1] = true;
            }
        };
        for (const unitField& field : unitFields) {
            list(field);
            // Equal values can hide different bytes. With 4 and 100 before and 5 and 0 after, the
            // value stays 500 and gives no line, so byte39 is listed from 100 to 0 and byte40 from
            // 4 to 5. When the bytes are equal too, list adds nothing.
            if (field.isExperience && fieldValue(before, record, field) == fieldValue(after, record, field)) {
                std::for_each(experienceBytes.begin(), experienceBytes.end(), list);
            }
        }
    }
    if (prestigeOf(before) != prestigeOf(after)) {
        listed.changes.push_back({std::nullopt, 0, "prestige", prestigeOf(before), prestigeOf(after)});
        const auto prestige = layout::prestigeOffset(before.size());
        covered[prestige] = covered[prestige + 1] = true;
    }
    if (old->summary.currentTurn != current->summary.currentTurn) {
        listed.changes.push_back({std::nullopt, 0, "turn", old->summary.currentTurn, current->summary.currentTurn});
        // The values listed are the current turns from the summaries, while the byte marked is the
        // one for turns left, which actionResetTurn writes.
        covered[layout::turnsLeftOffset(before.size())] = true;
    }
    for (std::size_t offset = 0; offset < before.size(); ++offset) {
        if (!covered[offset] && before[offset] != after[offset]) {
            ++listed.otherBytes;
        }
    }
    return listed;
}

}  // namespace vorlitane
