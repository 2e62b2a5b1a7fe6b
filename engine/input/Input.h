#pragma once
// Input: the per-frame input state the game reads -- the tap (primary pointer pressed this
// frame), the pointer position, keys pressed this frame, a ray from the main camera through
// the pointer -- and the frame's pointer events for the UI to route.
//
// An EngineModule; add it first so that its beginFrame runs before every other module. Events
// arrive from the window (handleSdlEvent: the mouse acts as the finger, touch maps to the same
// pointer, only the first finger counts), from a played script (play) or from code (queue: a
// bot or a test); each frame's beginFrame applies the events that arrived since the last one.
// While recording, every applied event is written down with its frame and every frame's time,
// so the session can be replayed headless to the same result.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/EngineModule.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputScript.h"
#include "engine/render/Ray.h"

union SDL_Event;

namespace qf {

class Input : public EngineModule {
 public:
  /// Adds an event for the next frame.
  void queue(InputEvent event);
  /// Turns a window event (mouse, touch, key) into queued events; others are ignored. Positions
  /// are mapped into frame pixels through the engine's Renderer (when there is none, window
  /// points are taken as frame pixels with y flipped).
  void handleSdlEvent(const SDL_Event& event, Engine& engine);

  /// Plays `script` from the next frame on: its events apply at their frame numbers (counted
  /// by the engine's frame counter). Replaces a script already playing.
  void play(InputScript script);
  /// The script being played (nullptr when none).
  [[nodiscard]] const InputScript* script() const { return playing_ ? &script_ : nullptr; }
  /// The time the script recorded for `frame`, else `fallback`.
  [[nodiscard]] float frameTimeFor(std::uint64_t frame, float fallback) const;

  /// Starts writing down every applied event and frame time, from the next frame on (which is
  /// frame 1 of the recording).
  void startRecording();
  [[nodiscard]] bool recording() const { return recording_; }
  /// What has been recorded so far.
  [[nodiscard]] const InputScript& recorded() const { return recorded_; }

  // ---- this frame's state ----
  /// The primary pointer was pressed in this frame.
  [[nodiscard]] bool tapped() const { return tapped_; }
  /// The primary pointer was released in this frame.
  [[nodiscard]] bool released() const { return released_; }
  /// The primary pointer is down.
  [[nodiscard]] bool pointerHeld() const { return held_; }
  /// The pointer's position, frame pixels (origin bottom left, y up).
  [[nodiscard]] glm::vec2 pointerPosition() const { return position_; }
  /// True when the key (lower-case name, "p") was pressed in this frame.
  [[nodiscard]] bool keyPressed(std::string_view key) const;
  /// This frame's press, drag and release events, in order (for the UI to route).
  [[nodiscard]] const std::vector<InputEvent>& pointerEvents() const { return pointerEvents_; }
  /// The ray from the main camera through the pointer, or nothing when the scene has no main
  /// camera.
  [[nodiscard]] std::optional<Ray> pointerRay() const;

  /// Applies the events of this frame.
  void beginFrame(Engine& engine) override;

 private:
  void apply(const InputEvent& e);

  Engine* engine_ = nullptr;
  std::vector<InputEvent> queued_;
  InputScript script_;
  bool playing_ = false;
  std::size_t scriptCursor_ = 0;
  InputScript recorded_;
  bool recording_ = false;
  std::uint64_t recordFirstFrame_ = 0;  // engine frame that is frame 1 of the recording
  std::int64_t finger_ = -1;  // SDL finger id of the primary touch, -1 when none

  bool tapped_ = false, released_ = false, held_ = false;
  glm::vec2 position_{0.0f};
  std::vector<std::string> keys_;
  std::vector<InputEvent> pointerEvents_;
};

}  // namespace qf
