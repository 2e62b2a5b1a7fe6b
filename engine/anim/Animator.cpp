/*
 * Plays keyframed clips through a small state machine. Enabling enters the default state and joins
 * the module, which then advances the player each frame: at most one transition, then clip time,
 * pose and events, in that order. Entering a state looks up the objects, components and fields its
 * curves write to, and sampling writes through those bindings until the next entry. Each entry
 * also raises a counter, by which event firing notices that an operation changed the state. A
 * content check reports events placed where playback would not reach them.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <typeindex>

#include <glm/gtc/quaternion.hpp>
#include <spdlog/spdlog.h>

#include "engine/anim/AnimBindings.h"
#include "engine/anim/AnimModule.h"
#include "engine/core/Engine.h"
#include "engine/core/OperationCall.h"
#include "engine/core/Scene.h"
#include "engine/core/StdCompat.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace qf {

namespace {

bool isColorProperty(AnimProperty p) { return p == AnimProperty::Color || p == AnimProperty::Alpha; }

// `value` on the axes named in `axes` ("" for all), `current` on the others.
glm::vec3 maskAxes(const std::string& axes, const glm::vec3& current, const glm::vec3& value) {
  if (axes.empty()) return value;
  // Example: axes "y", current (1, 2, 3) and value (9, 8, 7) give (1, 8, 3).
  glm::vec3 out = current;
  for (int i = 0; i < 3; ++i)
    if (axes.find("xyz"[i]) != std::string::npos) out[i] = value[i];
  return out;
}

// The same convention as rotations in scene files: about z first, then x, then y.
// Most rotation curves turn about one axis (a spin): a zero angle is the identity, and leaving
// it out of the product gives the same quaternion without its sine and cosine.
glm::quat eulerDegrees(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  // The product is built as y * x * z; a quaternion product applies its rightmost factor first, so
  // z acts first. Reordering these lines changes any pose that turns about more than one axis.
  glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
  if (r.y != 0.0f) q = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  if (r.x != 0.0f) q = q * glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  if (r.z != 0.0f) q = q * glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return q;
}
}  // namespace

void Animator::setBool(std::string_view name, bool value) {
  // With duplicate names the first entry wins, here and in getBool(), so both work on the same
  // one.
  for (AnimFlag& f : flags)
    if (f.name == name) {
      f.value = value;
      return;
    }
  flags.push_back({std::string(name), value});
}

bool Animator::getBool(std::string_view name) const {
  for (const AnimFlag& f : flags)
    if (f.name == name) return f.value;
  return false;
}

std::string_view Animator::currentState() const {
  if (current_ < 0 || current_ >= static_cast<int>(states.size())) return {};
  return states[static_cast<std::size_t>(current_)].name;
}

int Animator::stateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// Messages are remembered by their full text, per animator, so a problem met again every frame is
// logged once.
void Animator::reportOnce(const std::string& what) {
  if (!reported_.insert(what).second) return;
  spdlog::warn("animator on '{}': {}", attached() ? gameObject().name() : std::string("?"), what);
}

void Animator::prepare() {
  if (prepared_) return;
  prepared_ = true;
  // Copies share their template's states: sort (and so unshare) only when something is out of
  // order, which a loaded file's clips usually are not.
  auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
  bool sorted = true;
  // view() reads the shared states, while the plain loop at the end needs write access and so its
  // own copy. The check runs once per animator; fireEvents() calls events in list order, which is
  // time order only after this.
  for (const AnimState& s : states.view()) {
    for (const AnimCurve& c : s.clip.curves) sorted = sorted && std::is_sorted(c.keys.begin(), c.keys.end(), byTime);
    sorted = sorted && std::is_sorted(s.clip.events.begin(), s.clip.events.end(), byTime);
  }
  if (sorted) return;
  for (AnimState& s : states) s.clip.sortByTime();
}

void Animator::onEnable() {
  prepare();
  int start = defaultState.empty() ? 0 : stateIndex(defaultState);
  if (start < 0) {
    reportOnce("no state named '" + defaultState + "' (default state); starting in the first state");
    start = 0;
  }
  // Without states nothing is entered below, and -1 keeps an index from an earlier enable from
  // surviving.
  current_ = -1;
  if (!states.empty()) enter(start);
  if (AnimModule* m = engine().module<AnimModule>()) {
    m->add(*this);
  } else {
    reportOnce("the engine has no AnimModule; the animation will not play");
  }
}

void Animator::play(std::string_view state) {
  // A call may come before the first enable, so the clips are put in order here too.
  prepare();
  const int i = stateIndex(state);
  if (i < 0) {
    reportOnce("no state named '" + std::string(state) + "'");
    return;
  }
  enter(i);
}

void Animator::enter(int index) {
  current_ = index;
  time_ = 0.0f;
  stateElapsed_ = 0.0f;
  // Lets the first window include its start, so that an event at time 0 fires.
  passStart_ = true;
  // Counted even when the same state is entered again, which the index alone would not show.
  ++entries_;
  bindCurves();
}

void Animator::bindCurves() {
  bound_.clear();
  if (current_ < 0 || !attached()) return;
  const AnimClip& clip = states.view()[static_cast<std::size_t>(current_)].clip;
  // One slot per curve, at the same index. A curve whose object is not found keeps an empty slot,
  // which sample() skips, so the others still play.
  bound_.resize(clip.curves.size());
  for (std::size_t i = 0; i < clip.curves.size(); ++i) {
    const AnimCurve& c = clip.curves[i];
    Bound& b = bound_[i];
    GameObject* obj = &gameObject();
    if (!c.path.empty()) {
      Transform* t = transform().find(c.path);
      if (!t) {
        reportOnce("clip '" + clip.name + "': no object '" + c.path + "'");
        continue;
      }
      obj = &t->gameObject();
    }
    b.object = Ref<GameObject>(obj);
    // The base is whatever pose the object has now, including what the previous state left. A
    // relative key of y 0.5 on a base of y 1 gives 1.5; entering again at that moment takes 1.5 as
    // the new base.
    b.basePosition = obj->transform().localPosition();
    b.baseRotation = obj->transform().localRotation();
    b.baseScale = obj->transform().localScale();
    // Pose and activation curves need only the object; the rest go on to look for a component.
    if (c.property != AnimProperty::Float && !isColorProperty(c.property)) continue;
    const std::string fieldName = c.field.empty() && isColorProperty(c.property) ? "color" : c.field;
    const FieldKind wanted = c.property == AnimProperty::Float ? FieldKind::Float : FieldKind::Color;
    for (const auto& comp : obj->components()) {
      if (!comp || comp->isDestroying()) continue;
      const Component& component = *comp;
      const TypeInfo* info = TypeRegistry::global().find(std::type_index(typeid(component)));
      if (!info || (!c.component.empty() && info->name != c.component)) continue;
      // A binding registered for the component's type wins over a plain field, since that colour
      // has to be read and written through functions.
      if (isColorProperty(c.property))
        if (const ColorBinding* binding = AnimBindings::global().color(info->name)) {
          b.component = Ref<Component>(comp.get());
          b.binding = binding;
          break;
        }
      const FieldInfo* f = info->schema.field(fieldName);
      // The kind must match: sample() casts the field's address to float or Color on the strength
      // of this test.
      if (f && f->type.kind == wanted) {
        b.component = Ref<Component>(comp.get());
        b.field = f;
        break;
      }
    }
    if (!b.component)
      reportOnce("clip '" + clip.name + "': no component" + (c.component.empty() ? "" : " " + c.component) +
                 " with a " + (wanted == FieldKind::Float ? "float" : "colour") + " field '" + fieldName + "' on '" +
                 obj->name() + "'");
  }
}

void Animator::sample(float t, SharedSample* shared) {
  const AnimClip& clip = states.view()[static_cast<std::size_t>(current_)].clip;
  const std::size_t n = std::min(clip.curves.size(), bound_.size());
  for (std::size_t i = 0; i < n; ++i) {
    const AnimCurve& c = clip.curves[i];
    if (c.keys.empty()) continue;
    const Bound& b = bound_[i];
    GameObject* obj = b.object.get();
    if (!obj) continue;
    glm::vec4 v;
    glm::quat rotation;
    // Copies of an animator share their states, so the same curve object at the same time gives
    // the same value. The quaternion is kept along with it, which saves the sine and cosine as
    // well.
    if (shared && shared->holds(c, t)) {
      v = shared->value;
      rotation = shared->rotation;
    } else {
      v = c.sample(t);
      rotation = c.property == AnimProperty::Rotation ? eulerDegrees(glm::vec3(v)) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
      if (shared) *shared = SharedSample{.curve = &c, .time = t, .value = v, .rotation = rotation};
    }
    Transform& tr = obj->transform();
    switch (c.property) {
      case AnimProperty::Position: {
        // Offsets are added to the pose at entry, not to the current one; otherwise they would
        // pile up frame after frame.
        const glm::vec3 p = c.relative ? b.basePosition + glm::vec3(v) : glm::vec3(v);
        tr.setLocalPosition(maskAxes(c.axes, tr.localPosition(), p));
        break;
      }
      case AnimProperty::Rotation:
        // With the base on the left, the keyed turn is about the object's own axes as they stood
        // at entry.
        tr.setLocalRotation(c.relative ? b.baseRotation * rotation : rotation);
        break;
      case AnimProperty::Scale: {
        const glm::vec3 s = c.relative ? b.baseScale * glm::vec3(v) : glm::vec3(v);
        tr.setLocalScale(maskAxes(c.axes, tr.localScale(), s));
        break;
      }
      case AnimProperty::Active:
        obj->setActive(v.x >= 0.5f);
        if (shared) shared->forget();  // its awake() and onEnable() may do anything
        break;
      case AnimProperty::Color:
      case AnimProperty::Alpha: {
        Component* comp = b.component.get();
        if (!comp) break;
        // The whole colour is read first, so an Alpha curve changes a and writes r, g and b back
        // as they were.
        Color color = b.binding ? b.binding->get(*comp) : *static_cast<const Color*>(b.field->in(comp));
        if (c.property == AnimProperty::Color)
          color = Color{v.x, v.y, v.z, v.w};
        else
          color.a = v.x;
        if (b.binding)
          b.binding->set(*comp, color);
        else
          *static_cast<Color*>(b.field->in(comp)) = color;
        break;
      }
      case AnimProperty::Float:
        if (Component* comp = b.component.get()) *static_cast<float*>(b.field->in(comp)) = v.x;
        break;
    }
  }
}

int Animator::pickTransition() {
  if (transitions.empty()) return -1;  // a clip that only plays (a spin) has none to check
  const std::string& name = states.view()[static_cast<std::size_t>(current_)].name;
  for (const AnimTransition& tr : transitions.view()) {
    const bool fromAny = tr.from.empty() || tr.from == "*";
    if (!fromAny && tr.from != name) continue;
    const int to = stateIndex(tr.to);
    if (to < 0) {
      reportOnce("transition to unknown state '" + tr.to + "'");
      continue;
    }
    // Only an any-state transition is held back here; one that names the current state as both
    // source and target does enter it again.
    if (fromAny && to == current_) continue;
    // Compared with the time reached by the previous advance, as this frame's step is added later.
    // That time is scaled by the speeds: at state speed 2, an exit time of 1 is reached after half
    // a second.
    if (tr.exitTime >= 0.0f && stateElapsed_ < tr.exitTime) continue;
    // An empty list counts as holding, which leaves the exit time as the sole condition.
    const bool holds = std::all_of(tr.conditions.begin(), tr.conditions.end(),
                                   [&](const AnimCondition& c) { return getBool(c.flag) == c.value; });
    if (holds) return to;
  }
  return -1;
}

void Animator::advance(float dt) { advance(dt, nullptr); }

void Animator::advance(float dt, SharedSample* shared) {
  prepare();
  if (states.empty()) return;
  // Covers an animator advanced before it was ever enabled, and a state list that has become
  // shorter.
  if (current_ < 0 || current_ >= static_cast<int>(states.size())) enter(0);
  // At most one transition a frame, so a cycle of always-true transitions cannot spin.
  if (const int next = pickTransition(); next >= 0) enter(next);

  const AnimState& state = states.view()[static_cast<std::size_t>(current_)];
  // A negative speed holds the clip where it is instead of playing it backwards.
  const float step = std::max(0.0f, dt * speed * state.speed);
  const float len = state.clip.duration();
  stateElapsed_ += step;

  Windows windows;
  float t0 = time_;
  float t1 = t0 + step;
  if (!state.clip.loop || len <= 0.0f) {
    // Once the end is reached, from and to are equal and from is excluded, so the last event does
    // not fire again while the pose is held.
    t1 = std::min(t1, len);
  } else {
    int passes = 0;
    // A huge dt on a short looping clip would otherwise loop over thousands of passes in one frame.
    while (t1 > len && passes < kMaxPasses) {
      // Example: length 1, time 0.9 and step 0.3 give the window from 0.9 to 1, then a new pass
      // from 0 to 0.2 with its start included.
      windows.add({t0, len, passStart_});
      passStart_ = true;
      t0 = 0.0f;
      t1 -= len;
      ++passes;
    }
    // Past the cap the remaining whole passes are dropped and get no window, which keeps the count
    // within the array's kMaxPasses + 1 places.
    if (t1 > len) t1 = std::fmod(t1, len);
  }
  windows.add({t0, t1, passStart_});
  passStart_ = false;
  // Time and pass flag are stored before events fire, because an operation may call play(), whose
  // reset would otherwise be overwritten.
  time_ = t1;

  // Posing comes first, so operations see this frame's pose and what they change is not
  // overwritten by it.
  sample(time_, shared);
  fireEvents(windows, shared);
}

void Animator::fireEvents(const Windows& windows, SharedSample* shared) {
  const std::uint32_t entry = entries_;
  const auto state = static_cast<std::size_t>(current_);
  if (states.view()[state].clip.events.empty()) return;  // most clips only pose
  for (const Window& w : windows.view()) {
    const std::vector<AnimEvent>& events = states.view()[state].clip.events;
    for (const AnimEvent& e : events) {
      // Windows leave out their start and include their end: an event at 0.5 fires in 0.4 to 0.5
      // and not again in 0.5 to 0.6.
      const bool inside = (w.includeFrom ? e.time >= w.from : e.time > w.from) && e.time <= w.to;
      if (!inside) continue;
      if (shared) shared->forget();  // the operation may do anything
      const int called = invokeOperation(gameObject(), {.operation = e.operation, .argument = e.argument,
                                                        .firstOnly = false, .context = "animation event"});
      if (called == 0) reportOnce("event '" + e.operation + "': no behaviour on the object has that operation");
      // An event that jumped to another state (or re-entered this one) ends this pass.
      if (entries_ != entry || !attached()) return;
    }
  }
}

namespace {

std::string secondsText(float s) {
  char buffer[32];
  const auto result = toChars(buffer, buffer + sizeof buffer, s);
  return std::string(buffer, result.ptr) + " s";
}

// A clip played once stops at its end and a looping one starts over there, so an event placed
// later never fires; the designer hears nothing of it at run time, hence a load error.
std::optional<ContentFault> eventPastClipEnd(const Animator& a) {
  const std::vector<AnimState>& states = a.states.view();
  for (std::size_t si = 0; si < states.size(); ++si) {
    const AnimClip& clip = states[si].clip;
    const float len = clip.duration();
    for (std::size_t ei = 0; ei < clip.events.size(); ++ei) {
      const AnimEvent& e = clip.events[ei];
      // An event exactly at the end is accepted, since the last window includes its end. A clip
      // without a set length lasts at least until its last event, so only an explicit length can
      // fail here.
      if (e.time <= len) continue;
      return ContentFault{.pointer = "/states/" + std::to_string(si) + "/clip/events/" + std::to_string(ei) + "/time",
                          .what = "event \"" + e.operation + "\" at " + secondsText(e.time) + " lies past the end of clip \"" +
                                  clip.name + "\" (" + secondsText(len) + " long): it would never fire"};
    }
  }
  return std::nullopt;
}

}  // namespace

void Animator::describe(SchemaBuilder<Animator>& s) {
  s.check(&eventPastClipEnd);
  s.field("defaultState", &Animator::defaultState)
      .field("states", &Animator::states)
      .field("transitions", &Animator::transitions)
      .field("flags", &Animator::flags)
      .field("speed", &Animator::speed);
}

}  // namespace qf
