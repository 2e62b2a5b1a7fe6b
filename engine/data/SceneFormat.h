#pragma once
// Conventions of the scene file format shared by the reader and the dump (README.md has the
// whole format).

#include <optional>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Color.h"

namespace qf::sceneformat {

/// Rotation from euler angles in degrees, applied about z first, then x, then y (the usual
/// order of 3D editors: roll, then pitch, then heading). Files may give rotations this way.
[[nodiscard]] glm::quat eulerDegreesToQuat(const glm::vec3& degrees);

/// "#RRGGBB" or "#RRGGBBAA" (hex bytes, each stored as value/255); nullopt when malformed.
[[nodiscard]] std::optional<Color> parseHexColor(std::string_view text);

}  // namespace qf::sceneformat
