#pragma once
// Every key the game reads or writes in the persistent settings store, with its kind, the
// default a missing or bad entry reads as, and the range of values that make sense for it (a
// stored value outside it reads as the nearest bound, and no write goes beyond it). Keeping them
// together makes the save format reviewable in one place: renaming a key here would lose every
// player's progress.

#include <cstdint>
#include <limits>

#include "engine/services/SettingKey.h"

namespace SettingsKeys {

inline constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

/// The level to play next, from 1 (the last level there is plays again once completed).
inline constexpr qf::IntSetting CurrentLevelIndex{.key = "CurrentLevelIndex", .fallback = 1, .min = 1, .max = kIntMax};
/// The diamond count; never negative.
inline constexpr qf::IntSetting NbDiams{.key = "NbDiams", .fallback = 0, .min = 0, .max = kIntMax};
/// The best multiplied score.
inline constexpr qf::IntSetting BestScore{.key = "BestScore", .fallback = 0, .min = 0, .max = kIntMax};
/// The player's power level: 800 at the start, +200 a full upgrade bar. The bound is far beyond
/// any play (some 5 million diamonds of upgrades) and below where the thrown painter would fly
/// on without settling.
inline constexpr qf::IntSetting PowerStatBonus{.key = "PowerStatBonus", .fallback = 800, .min = 800, .max = 100000};
/// Progress of the next power upgrade: 0 to 1, a bar at 1 or above is full.
inline constexpr qf::FloatSetting PercentLevelup{.key = "PercentLevelup", .fallback = 0.0f, .min = 0.0f, .max = 1.1f};
/// Render height in pixels; 1 means not yet set (so does a value below 1). What the device can
/// render is the display's to judge.
inline constexpr qf::IntSetting height{.key = "height", .fallback = 1, .min = 1, .max = kIntMax};
/// Render width in pixels, as height.
inline constexpr qf::IntSetting width{.key = "width", .fallback = 1, .min = 1, .max = kIntMax};
/// 1 when the player turned the sound off.
inline constexpr qf::IntSetting soundMuted{.key = "soundMuted", .fallback = 0, .min = 0, .max = 1};
/// Ids of the tiles that carry a diamond (layout tool).
inline constexpr qf::TextSetting listDiams{.key = "listDiams", .fallback = ""};
/// Ids of the tiles that carry a size gate (layout tool).
inline constexpr qf::TextSetting listIncreaser{.key = "listIncreaser", .fallback = ""};
/// idH ids of the malus tiles (layout tool).
inline constexpr qf::TextSetting listMalus{.key = "listMalus", .fallback = ""};

}  // namespace SettingsKeys
