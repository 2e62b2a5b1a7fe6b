#pragma once
// Tags that the game's behaviours look for. Scene and template files carry the same strings;
// keeping them here means a typo is a compile error in code rather than a silent miss at run time.

#include <string_view>

namespace Tags {

/// The painter's collider: tiles, diamonds, gates and walls react to it.
inline constexpr std::string_view Painter = "Painter";
/// The player's character.
inline constexpr std::string_view Player = "Player";
/// A box collider of the player's character that shrink gates hit.
inline constexpr std::string_view PlayerGreenBox = "PlayerGreenBox";
/// A tile.
inline constexpr std::string_view Plaque = "Plaque";
/// A tile of the bonus ground.
inline constexpr std::string_view PlaqueBonus = "PlaqueBonus";
/// The parent of all tiles.
inline constexpr std::string_view PlaqueContainer = "PlaqueContainer";
/// The diamond child of a tile.
inline constexpr std::string_view Diams = "Diams";
/// The size gate child of a tile.
inline constexpr std::string_view Increaser = "Increaser";
/// The finish line; progress is measured towards it.
inline constexpr std::string_view Arrive = "Arrive";
/// The object of the bonus ground that stays hidden until 70 % of the way.
inline constexpr std::string_view GroundBonus = "GroundBonus";

}  // namespace Tags
