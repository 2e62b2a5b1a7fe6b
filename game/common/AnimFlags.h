#pragma once
// Boolean flags of the animation players in the designer's scene.

#include <string_view>

namespace AnimFlags {

/// A tile: the painter went over it.
inline constexpr std::string_view isCenter = "isCenter";
/// The runner runs.
inline constexpr std::string_view isRun = "isRun";
/// The runner's losing pose.
inline constexpr std::string_view isCry = "isCry";
/// The runner's throwing stance.
inline constexpr std::string_view isLancer = "isLancer";
/// The follower companion's game-over pose.
inline constexpr std::string_view isGameOver = "isGameOver";

}  // namespace AnimFlags
