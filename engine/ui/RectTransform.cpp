/*
 * Computes a UI object's rect from anchors, pivot, size delta and parent rect, and keeps the
 * Transform's local x and y in step with it. The `...In` methods do the arithmetic for a given
 * parent rect; the public getters look that rect up first, while the layout pass hands it down
 * through layoutIn. The last written local position and the anchored position behind it are
 * remembered as a pair, and comparing both with the current values tells which side has changed
 * since.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace qf {

void RectTransform::setAnchors(glm::vec2 min, glm::vec2 max) {
  // Must run before the anchors change: a pending Transform move is turned into an offset using
  // the old anchors, and writeLocal would otherwise overwrite it.
  syncBack();
  anchorMin_ = min;
  anchorMax_ = max;
  writeLocal();
}

void RectTransform::setPivot(glm::vec2 pivot) {
  syncBack();
  pivot_ = pivot;
  writeLocal();
}

void RectTransform::setSizeDelta(glm::vec2 d) {
  syncBack();
  sizeDelta_ = d;
  writeLocal();
}

glm::vec2 RectTransform::anchoredPosition() const { return anchoredPositionIn(parentRect()); }

glm::vec2 RectTransform::anchoredPositionIn(const LocalRect& parent) const {
  // A move through the Transform not yet read back by a layout pass is already the truth.
  if (attached() && writtenLocal_ && anchoredPosition_ == writtenAnchored_) {
    const glm::vec3& local = transform().localPosition();
    const glm::vec2 xy(local.x, local.y);
    // Subtracting the pivot's place at zero offset leaves the offset itself. With both anchors at
    // 0.5 in a parent spanning 0 to 800, a Transform moved to x = 450 reads as 450 - 400 = 50.
    if (xy != *writtenLocal_) return xy - pivotIn(parent, glm::vec2(0.0f));
  }
  return anchoredPosition_;
}

void RectTransform::setAnchoredPosition(glm::vec2 p) {
  // No syncBack here: the new position replaces a pending Transform move as well.
  anchoredPosition_ = p;
  writeLocal();
}

LocalRect RectTransform::parentRect() const {
  if (!attached()) return {};
  const GameObject* parent = gameObject().parent();
  if (!parent) return {};
  // Canvas is tested before RectTransform, so a canvas's children measure from (0, 0) whatever
  // pivot its own RectTransform has.
  if (const Canvas* canvas = parent->getComponent<Canvas>()) return {glm::vec2(0.0f), canvas->size()};
  if (const RectTransform* rt = parent->getComponent<RectTransform>()) return rt->rect();
  return {};
}

glm::vec2 RectTransform::size() const {
  if (attached())
    if (const Canvas* canvas = gameObject().getComponent<Canvas>()) return canvas->size();
  return sizeIn(parentRect());
}

glm::vec2 RectTransform::sizeIn(const LocalRect& parent) const {
  // Anchors 0 and 1 in a parent 800 wide with a size delta of -40 give 760; a delta of -900 would
  // give -100 and is held at 0.
  return glm::max((anchorMax_ - anchorMin_) * parent.size() + sizeDelta_, glm::vec2(0.0f));
}

LocalRect RectTransform::rect() const {
  if (attached())
    if (const Canvas* canvas = gameObject().getComponent<Canvas>()) return {glm::vec2(0.0f), canvas->size()};
  return rectIn(parentRect());
}

LocalRect RectTransform::rectIn(const LocalRect& parent) const {
  const glm::vec2 s = sizeIn(parent);
  const glm::vec2 min = -pivot_ * s;
  return {min, min + s};
}

glm::vec2 RectTransform::pivotInParent(glm::vec2 anchored) const { return pivotIn(parentRect(), anchored); }

glm::vec2 RectTransform::pivotIn(const LocalRect& parent, glm::vec2 anchored) const {
  // Anchors 0.2 and 0.6 with pivot 0.5 blend to 0.4; in a parent from -100 to 100 that is x = -20,
  // before the offset is added.
  const glm::vec2 anchorRef = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return parent.min + parent.size() * anchorRef + anchored;
}

const RectTransform::Placement& RectTransform::placement() const {
  const Transform& t = transform();
  if (placement_.known && placement_.version == t.version()) return placement_;
  // worldPose() leaves the pose clean, so the next move (here or up the chain) bumps the version.
  const Transform::WorldPose pose = t.worldPose();
  placement_.position = pose.position;
  placement_.scale = pose.scale;
  placement_.version = t.version();
  placement_.known = true;
  return placement_;
}

float RectTransform::pixelScale() const { return attached() ? std::abs(placement().scale.y) : 1.0f; }

ScreenRect RectTransform::screenRect() const { return attached() ? screenRectOf(rect()) : ScreenRect{}; }

ScreenRect RectTransform::screenRectOf(const LocalRect& local) const {
  const Placement& p = placement();
  const glm::vec3& world = p.position;
  // Absolute scales keep min below max for a mirrored object; an inverted rect would fail
  // ScreenRect::contains.
  const glm::vec2 s(std::abs(p.scale.x), std::abs(p.scale.y));
  const glm::vec2 origin(world.x, world.y);
  return {origin + local.min * s, origin + local.max * s};
}

void RectTransform::applyLayout() {
  if (!attached() || gameObject().getComponent<Canvas>()) return;
  // The field wins when it was changed directly (a scene file, an animation of the field);
  // otherwise a move through the Transform is read back.
  syncBack();
  writeLocal();
}

LocalRect RectTransform::layoutIn(const LocalRect& parent) {
  if (!attached()) return {};
  // The same test as syncBack, but against the rect handed down, which saves the walk up that
  // parentRect would need.
  if (writtenLocal_ && anchoredPosition_ == writtenAnchored_) anchoredPosition_ = anchoredPositionIn(parent);
  writeLocalIn(parent);
  return rectIn(parent);
}

void RectTransform::syncBack() {
  // Before the first write there is nothing to compare with, so the stored anchored position
  // stands.
  if (attached() && writtenLocal_ && anchoredPosition_ == writtenAnchored_) anchoredPosition_ = anchoredPosition();
}

bool RectTransform::underCanvas() const {
  for (const GameObject* o = attached() ? gameObject().parent() : nullptr; o; o = o->parent())
    if (o->getComponent<Canvas>()) return true;
  return false;
}

void RectTransform::writeLocal() {
  // Outside a canvas there is no layout: the Transform alone places the object.
  if (!attached() || gameObject().getComponent<Canvas>() || !underCanvas()) return;
  writeLocalIn(parentRect());
}

void RectTransform::writeLocalIn(const LocalRect& parent) {
  const glm::vec2 xy = pivotIn(parent, anchoredPosition_);
  Transform& t = transform();
  const glm::vec3& local = t.localPosition();
  // An unchanged x and y are not set again, so the pass leaves a still object's Transform alone
  // and its cached placement can stay valid.
  if (local.x != xy.x || local.y != xy.y) t.setLocalPosition(glm::vec3(xy, local.z));
  // Both halves are stored together even when the Transform was not touched; a stale half would
  // make the next pass mistake its own write for an outside move, or miss a real one.
  writtenLocal_ = xy;
  writtenAnchored_ = anchoredPosition_;
}

void RectTransform::onEnable() { applyLayout(); }

void RectTransform::describe(SchemaBuilder<RectTransform>& s) {
  s.field("anchorMin", &RectTransform::anchorMin_)
      .field("anchorMax", &RectTransform::anchorMax_)
      .field("pivot", &RectTransform::pivot_)
      .field("anchoredPosition", &RectTransform::anchoredPosition_)
      .field("sizeDelta", &RectTransform::sizeDelta_);
}

}  // namespace qf
