#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "edit/change_list.h"
#include "savegame/game_data.h"
#include "savegame/validate.h"

// The objects of pgsave --json, one line each; docs/pgsave-json.md is their
// schema.
namespace vorlitane {

// `gameDataFolder`: the folder whose game files were found beside the save,
// given as the key "gameData"; none when the run was given its game data.
std::string infoJson(const std::string& path, const validatedSave& save, std::span<const std::uint8_t> bytes,
                     const gameData& data, const std::string* gameDataFolder = nullptr);

struct changesReport {
    // Absent when the two images cannot be compared field by field (a
    // restore over a save of another length).
    const changeList* list = nullptr;
    bool written = false;
    std::optional<std::string> backup;
    bool withOtherBytes = false;  // diff and restore tell the bytes outside the fields too
    const std::string* gameDataFolder = nullptr;
};

std::string changesJson(const std::string& path, const changesReport& report);

std::string errorJson(const std::string& path, const std::string& text, const std::string* gameDataFolder = nullptr);

}  // namespace vorlitane
