/*
 * Gathers pointer and key events between frames and turns them into the state of one frame. Window
 * events are translated and queued; beginFrame clears the last frame's results, then sends due
 * script events and after them the queue through apply, which holds the press and release rules
 * and does the event recording. held_ and position_ carry over from frame to frame, while tapped_,
 * released_, keys_ and pointerEvents_ start afresh in each.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameSize.h"
#include "engine/render/Renderer.h"

namespace qf {
namespace {

std::string lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, hence the unsigned char
  // parameter.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

void Input::queue(InputEvent event) { queued_.push_back(std::move(event)); }

void Input::handleSdlEvent(const SDL_Event& e, Engine& engine) {
  const Renderer* renderer = engine.module<Renderer>();
  auto toFrame = [&](glm::vec2 windowPoint) {
    if (renderer) return renderer->windowToFrame(windowPoint);
    // Window y grows downwards and frame y upwards: in a frame 936 high, window y 100 becomes 836.
    return glm::vec2(windowPoint.x, static_cast<float>(frameSize(engine).y) - windowPoint.y);
  };
  // Scales the fractions to window points so that touches pass through the same toFrame as the
  // mouse. The fallback size stays when there is no renderer or the window reports no size; there
  // x 0.5 gives 216.
  auto fingerPoint = [&](float nx, float ny) {
    // Touch positions are fractions of the window.
    glm::vec2 win(432.0f, 936.0f);
    if (renderer) {
      SDL_Window* w = SDL_GetWindowFromID(e.tfinger.windowID);
      int ww = 0, wh = 0;
      if (w) SDL_GetWindowSize(w, &ww, &wh);
      if (ww > 0 && wh > 0) win = glm::vec2(static_cast<float>(ww), static_cast<float>(wh));
    }
    return toFrame(glm::vec2(nx, ny) * win);
  };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches also arrive as synthetic mouse events; the finger events below handle them.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      queue({e.type == SDL_MOUSEBUTTONDOWN ? InputAction::Press : InputAction::Release,
             toFrame({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}), {}});
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      queue({(e.motion.state & SDL_BUTTON_LMASK) ? InputAction::Drag : InputAction::Move,
             toFrame({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}), {}});
      return;
    case SDL_FINGERDOWN:
      if (finger_ >= 0) return;  // only the first finger is the pointer
      finger_ = static_cast<std::int64_t>(e.tfinger.fingerId);
      queue({InputAction::Press, fingerPoint(e.tfinger.x, e.tfinger.y), {}});
      return;
    case SDL_FINGERMOTION:
      if (static_cast<std::int64_t>(e.tfinger.fingerId) != finger_) return;
      queue({InputAction::Drag, fingerPoint(e.tfinger.x, e.tfinger.y), {}});
      return;
    case SDL_FINGERUP:
      // Only the finger that pressed can release, so lifting a second one leaves the pointer held.
      if (static_cast<std::int64_t>(e.tfinger.fingerId) != finger_) return;
      finger_ = -1;
      queue({InputAction::Release, fingerPoint(e.tfinger.x, e.tfinger.y), {}});
      return;
    case SDL_KEYDOWN:
      // A key held down sends repeated key-down events; dropping them makes one press count in one
      // frame only.
      if (e.key.repeat) return;
      queue({InputAction::Key, position_, lower(SDL_GetKeyName(e.key.keysym.sym))});
      return;
    default:
      return;
  }
}

void Input::play(InputScript script) {
  script_ = std::move(script);
  playing_ = true;
  scriptCursor_ = 0;
}

float Input::frameTimeFor(std::uint64_t frame, float fallback) const {
  if (!playing_) return fallback;
  // A frame the script has no time for, such as one past its end, gets the fallback.
  return script_.frameTime(frame).value_or(fallback);
}

void Input::startRecording() {
  recorded_ = InputScript{};
  recording_ = true;
  // Zero means no frame is recorded yet; the next beginFrame stores the engine's frame number
  // here.
  recordFirstFrame_ = 0;
}

bool Input::keyPressed(std::string_view key) const {
  return std::any_of(keys_.begin(), keys_.end(), [&](const std::string& k) { return k == key; });
}

std::optional<Ray> Input::pointerRay() const {
  // engine_ is null until the first beginFrame, so before that there is no ray.
  if (!engine_) return std::nullopt;
  const Camera* camera = Camera::main(engine_->scene());
  if (!camera) return std::nullopt;
  return camera->screenPointToRay(position_, glm::vec2(frameSize(*engine_)));
}

// An event dropped by return also skips the recording below, while one that ends in break is
// recorded.
void Input::apply(const InputEvent& e) {
  switch (e.action) {
    case InputAction::Press:
      if (held_) return;  // a second press without a release (lost event): keep the first
      held_ = true;
      tapped_ = true;
      position_ = e.position;
      pointerEvents_.push_back(e);
      break;
    case InputAction::Drag:
      position_ = e.position;
      // A drag with no press before it still moves the pointer, but is not passed on to the UI.
      if (held_) pointerEvents_.push_back(e);
      break;
    case InputAction::Release:
      if (!held_) return;
      held_ = false;
      released_ = true;
      position_ = e.position;
      pointerEvents_.push_back(e);
      break;
    case InputAction::Move:
      position_ = e.position;
      break;
    case InputAction::Key:
      keys_.push_back(e.key);
      break;
  }
  // Recorded frames count from 1 at the first recorded frame, like a run's frames.
  if (recording_) recorded_.events.push_back({engine_->time().frameCount - recordFirstFrame_ + 1, e});
}

void Input::beginFrame(Engine& engine) {
  engine_ = &engine;
  // held_ is not reset here. A press and a release within one frame leave tapped_ and released_
  // true and held_ false.
  tapped_ = released_ = false;
  // Must come before any apply(), which subtracts it: with a first frame of 120, an event in frame
  // 122 is recorded as frame 3.
  if (recording_ && recordFirstFrame_ == 0) recordFirstFrame_ = engine.time().frameCount;
  keys_.clear();
  pointerEvents_.clear();
  if (playing_) {
    const std::uint64_t frame = engine.time().frameCount;
    // Needs the events sorted by frame, because the cursor stops at the first one not yet due and
    // never goes back. If play() is called late, events of frames already past all apply in the
    // next frame.
    while (scriptCursor_ < script_.events.size() && script_.events[scriptCursor_].frame <= frame) {
      apply(script_.events[scriptCursor_].event);
      ++scriptCursor_;
    }
  }
  std::vector<InputEvent> now;
  // Emptying the queue here ensures that each event is applied in one frame only.
  now.swap(queued_);
  for (const InputEvent& e : now) apply(e);
  if (recording_) {
    // Added in every recorded frame, even one without events, so that entry n - 1 is the time of
    // recorded frame n.
    recorded_.frameTimes.push_back(engine.time().deltaTime);
    const glm::ivec2 fs = frameSize(engine);
    recorded_.frameSize = fs;
  }
}

}  // namespace qf
