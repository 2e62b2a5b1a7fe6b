#pragma once
// Every key the game reads or writes in the persistent settings store, with the kind and the
// default a missing key reads as. Keeping them together makes the save format reviewable in one
// place: renaming a key here would lose every player's progress.

#include <string_view>

namespace SettingsKeys {

/// int, default 1: the level to play next.
inline constexpr std::string_view CurrentLevelIndex = "CurrentLevelIndex";
/// int, default 0: the diamond count.
inline constexpr std::string_view NbDiams = "NbDiams";
/// int, default 0: the best multiplied score.
inline constexpr std::string_view BestScore = "BestScore";
/// int, default 800: the player's power level.
inline constexpr std::string_view PowerStatBonus = "PowerStatBonus";
/// float, default 0: progress of the next power upgrade, 0 to 1.
inline constexpr std::string_view PercentLevelup = "PercentLevelup";
/// int, default 1 (not yet set): render height in pixels.
inline constexpr std::string_view height = "height";
/// int, default 1 (not yet set): render width in pixels.
inline constexpr std::string_view width = "width";
/// int, default 0: 1 when the player turned the sound off.
inline constexpr std::string_view soundMuted = "soundMuted";
/// text, default empty: ids of the tiles that carry a diamond (layout tool).
inline constexpr std::string_view listDiams = "listDiams";
/// text, default empty: ids of the tiles that carry a size gate (layout tool).
inline constexpr std::string_view listIncreaser = "listIncreaser";
/// text, default empty: idH ids of the malus tiles (layout tool).
inline constexpr std::string_view listMalus = "listMalus";

}  // namespace SettingsKeys
