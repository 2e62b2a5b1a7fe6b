/*
 * Turns the two hand-written value forms of scene files, euler angles and hex colours, into engine
 * values, with no state kept between calls.
 */
#include "engine/data/SceneFormat.h"

#include <charconv>

namespace qf::sceneformat {

glm::quat eulerDegreesToQuat(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1.0f, 0.0f, 0.0f));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0.0f, 1.0f, 0.0f));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0.0f, 0.0f, 1.0f));
  // The rightmost factor acts first, so this product turns about z, then x, then y; another order
  // gives another rotation.
  return qy * qx * qz;
}

std::optional<Color> parseHexColor(std::string_view text) {
  if (!text.starts_with('#') || (text.size() != 7 && text.size() != 9)) return std::nullopt;
  float bytes[4] = {255.0f, 255.0f, 255.0f, 255.0f};
  // Seven characters give i from 0 to 2 and nine give 0 to 3, so without an alpha pair bytes[3]
  // stays 255.
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    unsigned value = 0;
    const char* first = text.data() + 1 + i * 2;
    auto [end, ec] = std::from_chars(first, first + 2, value, 16);
    // Testing the end as well refuses a pair like "1G", where from_chars stops after one digit and
    // reports no error.
    if (ec != std::errc{} || end != first + 2) return std::nullopt;
    bytes[i] = static_cast<float>(value);
  }
  return Color::fromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

}  // namespace qf::sceneformat
