#pragma once
// RectTransform: the layout of a UI object inside its parent's rectangle.
//
// Only objects under a Canvas are laid out. The parent's rect is the parent RectTransform's
// rect, or the whole canvas for a direct child of the Canvas object (a parent with neither
// counts as a zero-size rect at its origin). The
// anchors are fractions of the parent rect; the pivot a fraction of this rect. The pivot point
// sits at `anchoredPosition` from the anchor reference point (the anchors blended by the
// pivot). The size is the anchors' span of the parent plus `sizeDelta` (so with both anchors
// equal, `sizeDelta` is the size). All in canvas units.
//
// The layout writes the object's local position (x, y; z is kept). The Transform and the anchored
// position are two views of one place: if something moves the object through its Transform (a
// joystick placed under the finger, a tween, an animation), the next layout pass reads the new
// place back into the anchored position instead of undoing the move.

#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Schema.h"
#include "engine/ui/ScreenRect.h"

namespace qf {

/// A rect in an object's local units.
struct LocalRect {
  /// Lower-left corner, local units.
  glm::vec2 min{0.0f};
  /// Upper-right corner, local units.
  glm::vec2 max{0.0f};
  /// Width and height, local units.
  [[nodiscard]] glm::vec2 size() const { return max - min; }
};

class RectTransform final : public Component {
 public:
  /// Anchor corners as fractions (0..1) of the parent rect.
  [[nodiscard]] glm::vec2 anchorMin() const { return anchorMin_; }
  [[nodiscard]] glm::vec2 anchorMax() const { return anchorMax_; }
  /// Sets both anchors (e.g. (0,0) and (1,1) to stretch over the parent) and re-lays out.
  void setAnchors(glm::vec2 min, glm::vec2 max);
  /// The pivot as a fraction of this rect ((0.5, 0.5) is the centre).
  [[nodiscard]] glm::vec2 pivot() const { return pivot_; }
  /// Sets the pivot (the anchored position keeps its meaning) and re-lays out.
  void setPivot(glm::vec2 pivot);
  /// Offset of the pivot from the anchor reference point, canvas units.
  [[nodiscard]] glm::vec2 anchoredPosition() const;
  /// Moves the object at once (its world position follows immediately).
  void setAnchoredPosition(glm::vec2 p);
  /// Size added to the anchors' span, canvas units.
  [[nodiscard]] glm::vec2 sizeDelta() const { return sizeDelta_; }
  /// Sets the size delta and re-lays out.
  void setSizeDelta(glm::vec2 d);

  /// This rect's size in canvas units (never negative).
  [[nodiscard]] glm::vec2 size() const;
  /// This rect in its own local units: from -pivot * size to (1 - pivot) * size.
  [[nodiscard]] LocalRect rect() const;
  /// The parent's rect in the parent's local units (see the header comment).
  [[nodiscard]] LocalRect parentRect() const;
  /// Where the layout puts the pivot in the parent's local units, for the given anchored position.
  [[nodiscard]] glm::vec2 pivotInParent(glm::vec2 anchored) const;
  /// The rect on the screen in pixels, from the world position of the pivot and the world
  /// scale (rotation is ignored: UI rects stay axis-aligned).
  [[nodiscard]] ScreenRect screenRect() const;
  /// Pixels per canvas unit at this object (the world scale's y).
  [[nodiscard]] float pixelScale() const;

  /// True when a Canvas is on an ancestor (only then does the layout move the object).
  [[nodiscard]] bool underCanvas() const;
  /// Writes the layout into the Transform, first reading back a move made through the
  /// Transform since the last layout (what the UI module's pass does, for one object).
  void applyLayout();
  /// The UI module's pass, top down: applyLayout for an object known to be under a canvas (and
  /// not one itself), whose parent's rect `parent` the pass has just laid out. Returns this
  /// rect, for its children; nothing walks up the hierarchy.
  LocalRect layoutIn(const LocalRect& parent);
  /// The rect `local` of this object on the screen, in pixels (see screenRect).
  [[nodiscard]] ScreenRect screenRectOf(const LocalRect& local) const;

  /// Fields for scene files.
  static void describe(SchemaBuilder<RectTransform>& s);

 protected:
  /// Lays the object out as soon as it is live (copies are placed before their first frame).
  void onEnable() override;

 private:
  // The getters' work, in a parent rect given by the caller (the pass hands it down).
  [[nodiscard]] glm::vec2 sizeIn(const LocalRect& parent) const;
  [[nodiscard]] LocalRect rectIn(const LocalRect& parent) const;
  [[nodiscard]] glm::vec2 pivotIn(const LocalRect& parent, glm::vec2 anchored) const;
  [[nodiscard]] glm::vec2 anchoredPositionIn(const LocalRect& parent) const;
  void syncBack();
  void writeLocal();
  void writeLocalIn(const LocalRect& parent);

  glm::vec2 anchorMin_{0.5f};
  glm::vec2 anchorMax_{0.5f};
  glm::vec2 pivot_{0.5f};
  glm::vec2 anchoredPosition_{0.0f};
  glm::vec2 sizeDelta_{100.0f};
  // What the layout last wrote: the local x, y and the anchored position it came from.
  std::optional<glm::vec2> writtenLocal_;
  glm::vec2 writtenAnchored_{0.0f};

  // The world position and scale of the object, read again only when its transform's version
  // moves: the layout asks for every object's screen rect in every frame, and most UI objects
  // stand still. A copy starts without them (its transform is another one).
  struct Placement {
    bool known = false;
    std::uint32_t version = 0;
    glm::vec3 position{0.0f};
    glm::vec3 scale{1.0f};
    Placement() = default;
    Placement(const Placement& /*other*/) {}
    Placement& operator=(const Placement& /*other*/) {
      known = false;
      return *this;
    }
  };
  mutable Placement placement_;
  [[nodiscard]] const Placement& placement() const;
};

}  // namespace qf
