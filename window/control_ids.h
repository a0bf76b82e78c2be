#pragma once

// The ids of the window's controls, as its WM_COMMAND messages carry them.
// Plain constants, so that the layout, the commands and the test helpers can
// share them without pulling in the core.
namespace vorlitane {

inline constexpr int idBrowse = 200;
inline constexpr int idExit = 201;
// An edit button's id is 210 plus its editAction.
inline constexpr int idSetPrestige = 210;
inline constexpr int idHealToExperience = 211;
inline constexpr int idHealToTen = 212;
inline constexpr int idGiveExperience = 213;
inline constexpr int idRefuelRearm = 214;
inline constexpr int idReviveDestroyed = 215;
inline constexpr int idResetTurn = 216;

}  // namespace vorlitane
