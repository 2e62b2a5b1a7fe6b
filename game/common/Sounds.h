#pragma once
// The game's sound cues: the names of the effects in assets/sounds (made by scripts/make-sounds)
// and the one call behaviours make. Nothing is heard without an opened audio module, so these
// calls cost nothing headless or in tests.

#include <string_view>

namespace qf {
class Engine;
}

namespace Sounds {
inline constexpr std::string_view Diamond = "diamond";
inline constexpr std::string_view Grow = "grow";
inline constexpr std::string_view Shrink = "shrink";
inline constexpr std::string_view Malus = "malus";
inline constexpr std::string_view LowInk = "lowink";
inline constexpr std::string_view Wall = "wall";
inline constexpr std::string_view Break = "break";
inline constexpr std::string_view Tap = "tap";
inline constexpr std::string_view Throw = "throw";
inline constexpr std::string_view Land = "land";
inline constexpr std::string_view Firework = "firework";
inline constexpr std::string_view Count = "count";
inline constexpr std::string_view Button = "button";
inline constexpr std::string_view Music = "music";

/// Plays a cue.
void play(qf::Engine& engine, std::string_view name);
/// A painted tile: the next note of a rising pentatonic run, so that a row of tiles ripples
/// (at most one note every 45 ms). Returns whether a note sounded.
bool playPaint(qf::Engine& engine);
/// Sets the game's minimum intervals on an opened audio module, applies the player's stored mute
/// (so a muted game makes no sound at all) and starts the music.
void setUp(qf::Engine& engine);
}  // namespace Sounds
