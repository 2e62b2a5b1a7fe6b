#pragma once
// Animator: the animation player of an object. Named boolean flags drive transitions between
// states; each state plays a clip of keyframed curves (pose of the object or its children,
// colours, activation) and clip events that call operations of the object's behaviours.
//
// When it runs: the AnimModule advances every live animator once per frame in afterRoutines,
// that is after update() and after routines resumed, before lateUpdate(). A flag set by a
// trigger callback, an update() or a routine therefore takes effect in the same frame: the
// transition is taken, the new state's clip samples its first dt, and its events up to that
// time fire, all in that frame. A disabled animator (or one on an inactive object) neither
// advances nor takes transitions; its flags can still be set, and it reacts to them in the
// first frame after it is enabled. Enabling it (again) starts over in the default state.
//
// Clip time and events: entering a state starts a pass of its clip at time 0. Each frame the
// time moves forward by dt * speed * state speed; an event fires in the frame in which the
// clip time first reaches or passes the event's time, exactly once per pass: a clip played
// once fires each event once per entry into the state, a looping clip once per loop.

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/AnimState.h"
#include "engine/anim/SharedSample.h"
#include "engine/core/Component.h"
#include "engine/core/CowVector.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Schema.h"

namespace qf {

struct ColorBinding;
struct FieldInfo;

class Animator final : public Component {
 public:
  /// The state entered when the animator is enabled ("" for the first state).
  std::string defaultState;
  /// The states, each with its clip. Copies of an animator share these until one is edited.
  CowVector<AnimState> states;
  /// Transitions, checked in order (the first that holds is taken); shared like the states.
  CowVector<AnimTransition> transitions;
  /// Flags and their values (scene files give start values; setBool adds missing ones).
  std::vector<AnimFlag> flags;
  /// Playback speed factor of every state.
  float speed = 1.0f;

  /// Sets a flag (works while disabled too; it is looked at when the animator next advances).
  void setBool(std::string_view name, bool value);
  /// A flag's value; a flag never set reads false.
  [[nodiscard]] bool getBool(std::string_view name) const;

  /// The current state's name ("" when there are no states or before the first enable).
  [[nodiscard]] std::string_view currentState() const;
  /// Seconds into the current pass of the current state's clip.
  [[nodiscard]] float clipTime() const { return time_; }
  /// Seconds since the current state was entered (not wrapped by loops).
  [[nodiscard]] float stateTime() const { return stateElapsed_; }
  /// Jumps to a state now (its clip starts over). Unknown names are reported once and ignored.
  void play(std::string_view state);

  /// Moves the player forward by `dt` seconds: transitions, clip time, sampling, events. The
  /// AnimModule calls it for live animators; calling it yourself is for tools and tests.
  void advance(float dt);

  /// Fields for scene files.
  static void describe(SchemaBuilder<Animator>& s);

 protected:
  /// Starts over in the default state and joins the AnimModule.
  void onEnable() override;

 private:
  // What one curve writes to, found when its state is entered.
  struct Bound {
    Ref<GameObject> object;
    Ref<Component> component;
    const FieldInfo* field = nullptr;
    const ColorBinding* binding = nullptr;
    // The object's local pose at state entry (base of relative curves).
    glm::vec3 basePosition{0.0f};
    glm::quat baseRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 baseScale{1.0f};
  };
  struct Window {
    float from;
    float to;
    bool includeFrom;
  };
  // The clip-time windows of one advance: one per pass, at most kMaxPasses + 1 (the passes a
  // long dt loops over are capped), kept in place since every animator advances every frame.
  // Only the first `count` are ever read, so the rest are left unset.
  static constexpr int kMaxPasses = 16;
  struct Windows {
    std::array<Window, kMaxPasses + 1> items;
    std::size_t count = 0;
    void add(const Window& w) { items[count++] = w; }
    [[nodiscard]] std::span<const Window> view() const { return {items.data(), count}; }
  };

  // advance() as the AnimModule runs it: values sampled by the animator before may be taken
  // from `shared` (see SharedSample.h), and this one's are kept there.
  void advance(float dt, SharedSample* shared);
  void prepare();
  [[nodiscard]] int stateIndex(std::string_view name) const;
  [[nodiscard]] int pickTransition();
  void enter(int index);
  void bindCurves();
  void sample(float t, SharedSample* shared);
  void fireEvents(const Windows& windows, SharedSample* shared);
  void reportOnce(const std::string& what);

  bool prepared_ = false;
  int current_ = -1;
  float time_ = 0.0f;
  float stateElapsed_ = 0.0f;
  bool passStart_ = true;
  std::uint32_t entries_ = 0;  // counts state entries, so events can tell a jump happened
  std::vector<Bound> bound_;
  std::set<std::string> reported_;
  bool inModule_ = false;
  friend class AnimModule;
};

}  // namespace qf
