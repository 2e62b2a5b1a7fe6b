#pragma once
// One input event as the game's input layer sees it: from the window (mouse, touch, keys), from
// a played-back script, or injected by a bot or a test.

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

namespace qf {

/// What happened.
enum class InputAction : std::uint8_t {
  Press,    ///< the primary pointer (mouse button or first finger) went down
  Drag,     ///< it moved while down
  Release,  ///< it came up
  Move,     ///< the mouse moved with no button down (updates the pointer position only)
  Key,      ///< a key was pressed
};

struct InputEvent {
  InputAction action = InputAction::Press;
  /// Pointer position in frame pixels, origin bottom left, y up (pointer actions).
  glm::vec2 position{0.0f};
  /// Lower-case key name for Key ("p", "a", "space", "escape"; SDL's key names in lower case).
  std::string key{};

  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

/// The script name of an action ("press", "drag", "release", "move", "key").
[[nodiscard]] const char* actionName(InputAction action);

}  // namespace qf
