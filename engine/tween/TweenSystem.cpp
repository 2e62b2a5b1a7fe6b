#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <optional>

#include <spdlog/spdlog.h>
// tweeny's headers use these without including them.
#include <array>
#include <cmath>
#include <cstdint>
#include <tweeny.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace qf {
namespace {

// Frame times are floats summed in a double: a tween must not lose its last frame to rounding
// (the same tolerance as routine waits, so both end in the same frame).
constexpr double kEndTolerance = 1e-5;
// tweeny counts durations in 16-bit units; it is given this many units for the whole tween and
// the progress from our own clock, so its resolution is 1/60000 of the tween.
constexpr std::uint16_t kTweenyUnits = 60000;

// Gone: the handle was set, and its object is deleted or on its way out this frame.
bool gone(const Ref<GameObject>& ref) {
  if (!ref.objectId()) return false;
  const GameObject* o = ref.get();
  return o == nullptr || o->isDestroying();
}

template <class Tween>
void applyEasing(Tween& t, Easing easing) {
  switch (easing) {
    case Easing::Default: t.via(tweeny::easing::quadraticOut); break;
    case Easing::OutBack: t.via(tweeny::easing::backOut); break;
    case Easing::Linear: t.via(tweeny::easing::linear); break;
  }
}

float durationOf(const TweenSequence::Step& s) {
  return std::visit([](const auto& d) { return d.duration; }, s);
}

}  // namespace

struct TweenSystem::Running {
  struct StepState {
    TweenSequence::Step desc;
    bool begun = false;
    double elapsed = 0.0;
    std::optional<tweeny::tween<float>> curve;               // value tween
    std::optional<tweeny::tween<float, float, float>> path;  // move
  };

  TweenHandle handle;
  std::vector<StepState> steps;
  std::size_t index = 0;
  std::function<void()> onComplete;
  Ref<GameObject> owner;
  bool armed = false;  // started before this frame: advances from now on
  bool done = false;
};

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

TweenHandle TweenSystem::value(ValueTweenDesc tween) {
  TweenSequence s;
  s.append(std::move(tween));
  return start(std::move(s));
}

TweenHandle TweenSystem::move(MoveTweenDesc tween) {
  if (!tween.target.alive() || tween.target->isDestroying()) return {};
  TweenSequence s;
  s.append(std::move(tween));
  return start(std::move(s));
}

TweenHandle TweenSystem::play(TweenSequence sequence) { return start(std::move(sequence)); }

namespace {

// Sets up a step when it begins: a move starts from where its object is now.
template <class State>
void begin(State& s) {
  s.begun = true;
  if (auto* v = std::get_if<ValueTweenDesc>(&s.desc)) {
    auto t = tweeny::from(v->from).to(v->to).during(kTweenyUnits);
    applyEasing(t, v->easing);
    s.curve.emplace(std::move(t));
  } else {
    auto& m = std::get<MoveTweenDesc>(s.desc);
    if (gone(m.target) || !m.target.alive()) return;
    const glm::vec3 p = m.target->transform().position();
    auto t = tweeny::from(p.x, p.y, p.z).to(m.to.x, m.to.y, m.to.z).during(kTweenyUnits);
    applyEasing(t, m.easing);
    s.path.emplace(std::move(t));
  }
}

}  // namespace

TweenHandle TweenSystem::start(TweenSequence sequence) {
  auto r = std::make_unique<Running>();
  r->handle = TweenHandle{nextId_++};
  r->onComplete = std::move(sequence.onComplete_);
  r->owner = sequence.owner_;
  for (auto& step : sequence.steps_) r->steps.push_back({.desc = std::move(step), .curve = {}, .path = {}});
  // The first step begins now: a move starts from where the object stands when it is asked for.
  if (!r->steps.empty()) begin(r->steps.front());
  const TweenHandle h = r->handle;
  running_.push_back(std::move(r));
  return h;
}

void TweenSystem::cancel(TweenHandle handle) {
  if (!handle) return;
  for (auto& r : running_)
    if (r->handle == handle) r->done = true;
}

bool TweenSystem::isActive(TweenHandle handle) const {
  if (!handle) return false;
  return std::any_of(running_.begin(), running_.end(), [&](const auto& r) { return r->handle == handle && !r->done; });
}

std::size_t TweenSystem::activeCount() const {
  return static_cast<std::size_t>(std::count_if(running_.begin(), running_.end(), [](const auto& r) { return !r->done; }));
}

void TweenSystem::clear() {
  if (advancing_) {
    for (auto& r : running_) r->done = true;  // swept when the advance ends
    return;
  }
  running_.clear();
}

void TweenSystem::newFrame() {
  for (auto& r : running_) r->armed = true;
}

void TweenSystem::advance(float dt) {
  advancing_ = true;
  // Indexes, not iterators: callbacks may start tweens (appended, not armed, so skipped here).
  for (std::size_t i = 0; i < running_.size(); ++i) {
    Running* r = running_[i].get();
    if (!r->armed || r->done) continue;
    try {
      run(*r, static_cast<double>(dt));
    } catch (const std::exception& e) {
      spdlog::error("tween callback failed, tween stopped: {}", e.what());
      r->done = true;
    }
  }
  advancing_ = false;
  std::erase_if(running_, [](const auto& r) { return r->done; });
}

void TweenSystem::run(Running& r, double dt) {
  double remaining = dt;
  while (!r.done) {
    if (r.index >= r.steps.size()) {
      r.done = true;
      if (r.onComplete && !gone(r.owner)) r.onComplete();
      return;
    }
    Running::StepState& s = r.steps[r.index];
    const auto* v = std::get_if<ValueTweenDesc>(&s.desc);
    const auto* m = std::get_if<MoveTweenDesc>(&s.desc);
    const Ref<GameObject>& stepObject = v ? v->owner : m->target;
    if (gone(r.owner) || gone(stepObject) || (m && !m->target.alive())) {
      r.done = true;  // stopped: nothing more is called or touched
      return;
    }
    if (!s.begun) begin(s);

    const double duration = std::max(0.0, static_cast<double>(durationOf(s.desc)));
    s.elapsed += remaining;
    const bool finished = s.elapsed + kEndTolerance >= duration;
    if (v) {
      const float value = finished ? v->to : s.curve->seek(static_cast<float>(s.elapsed / duration));
      if (v->onValue) v->onValue(value);
    } else {
      glm::vec3 p = m->to;
      if (!finished) {
        const auto at = s.path->seek(static_cast<float>(s.elapsed / duration));
        p = {at[0], at[1], at[2]};
      }
      m->target->transform().setPosition(p);
    }
    if (!finished) return;

    // Callbacks may have stopped this tween or destroyed its objects.
    if (r.done || gone(r.owner) || gone(stepObject)) {
      r.done = true;
      return;
    }
    const auto& stepDone = v ? v->onComplete : m->onComplete;
    if (stepDone) stepDone();
    ++r.index;
    remaining = std::max(0.0, s.elapsed - duration);
    if (r.index < r.steps.size() && remaining <= kEndTolerance) {
      // The next step begins now (a move from here) and runs from the next frame.
      Running::StepState& next = r.steps[r.index];
      const auto* nm = std::get_if<MoveTweenDesc>(&next.desc);
      if (!r.done && !(nm && (gone(nm->target) || !nm->target.alive()))) begin(next);
      return;
    }
  }
}

void TweenSystem::beginFrame(Engine& /*engine*/) { newFrame(); }

void TweenSystem::afterRoutines(Engine& engine) { advance(engine.time().deltaTime); }

void TweenSystem::sceneUnloading(Scene& /*scene*/) { clear(); }

}  // namespace qf
