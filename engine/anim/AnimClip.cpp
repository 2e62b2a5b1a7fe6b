/*
 * Samples animation curves at a given time and works out how long a clip lasts. Sampling widens
 * every key to a vec4, so one interpolation path serves vectors, colours and single numbers. Both
 * sampling and the derived duration rely on keys in ascending time order, which sortByTime
 * establishes.
 */
#include "engine/anim/AnimClip.h"

#include <algorithm>

namespace qf {

namespace {

glm::vec4 keyValue(const AnimKey& k, AnimProperty p) {
  switch (p) {
    case AnimProperty::Position:
    case AnimProperty::Rotation:
    case AnimProperty::Scale:
      return glm::vec4(k.vector, 0.0f);
    case AnimProperty::Color:
      return glm::vec4(k.color.r, k.color.g, k.color.b, k.color.a);
    default:
      return glm::vec4(k.value, 0.0f, 0.0f, 0.0f);
  }
}

}  // namespace

glm::vec4 AnimCurve::sample(float t) const {
  if (keys.empty()) return glm::vec4(0.0f);
  if (t <= keys.front().time) return keyValue(keys.front(), property);
  // These two clamps leave t strictly inside the key range, so the search below finds a key that
  // is neither the first nor past the end, and both neighbours exist.
  if (t >= keys.back().time) return keyValue(keys.back(), property);
  // First key later than t; the one before it is at or before t.
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimKey& k) { return v < k.time; });
  auto prev = next - 1;
  const glm::vec4 a = keyValue(*prev, property);
  if (interpolation == AnimInterpolation::Step || property == AnimProperty::Active) return a;
  const glm::vec4 b = keyValue(*next, property);
  const float span = next->time - prev->time;
  float u = span > 0.0f ? (t - prev->time) / span : 1.0f;
  // Eases in and out: from 0 at 0 s to 10 at 2 s, t = 0.5 gives u = 0.25, then 0.15625, so 1.5625
  // instead of the linear 2.5.
  if (interpolation == AnimInterpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
  return a + (b - a) * u;
}

float AnimClip::duration() const {
  // A positive length wins even if keys or events lie beyond it; otherwise the latest key or event
  // sets the end.
  if (length > 0.0f) return length;
  float end = 0.0f;
  for (const AnimCurve& c : curves)
    if (!c.keys.empty()) end = std::max(end, c.keys.back().time);
  for (const AnimEvent& e : events) end = std::max(end, e.time);
  return end;
}

void AnimClip::sortByTime() {
  for (AnimCurve& c : curves)
    std::stable_sort(c.keys.begin(), c.keys.end(), [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
  // Stable sorting keeps events that share a time in their existing order, as it does for keys
  // above.
  std::stable_sort(events.begin(), events.end(), [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
}

void AnimKey::describe(StructBuilder<AnimKey>& s) {
  s.field("time", &AnimKey::time).field("value", &AnimKey::value).field("vector", &AnimKey::vector).field("color", &AnimKey::color);
}

void AnimCurve::describe(StructBuilder<AnimCurve>& s) {
  s.field("path", &AnimCurve::path)
      .field("property", &AnimCurve::property)
      .field("component", &AnimCurve::component)
      .field("field", &AnimCurve::field)
      .field("interpolation", &AnimCurve::interpolation)
      .field("axes", &AnimCurve::axes)
      .field("relative", &AnimCurve::relative)
      .field("keys", &AnimCurve::keys);
}

void AnimEvent::describe(StructBuilder<AnimEvent>& s) {
  s.field("time", &AnimEvent::time).field("operation", &AnimEvent::operation).field("argument", &AnimEvent::argument);
}

void AnimClip::describe(StructBuilder<AnimClip>& s) {
  s.field("name", &AnimClip::name)
      .field("length", &AnimClip::length)
      .field("loop", &AnimClip::loop)
      .field("curves", &AnimClip::curves)
      .field("events", &AnimClip::events);
}

}  // namespace qf
