#pragma once
// The "+1" point labels of one level (a painted tile, a painter growth, a diamond), and their
// reuse. A label's float, fade and end belong to its template: the template's animation calls
// pfPOINT removePoint when it is done, which puts the label away (deactivates it). The next
// point shows a put-away label again instead of copying the template, so a run that scores
// hundreds of points a second copies the template only as often as labels are on screen at once.
// At most `maxOnScreen` labels show at once: past that the oldest one starts over as the new
// point. Labels all rise from the same place, so the eye sees a stream either way, and the cost
// of a frame (every label is laid out and drawn) stays the same however fast points come.

#include <cstddef>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
class Scene;
}  // namespace qf

class PointLabelPool {
 public:
  /// Labels on screen at most (at least 1).
  explicit PointLabelPool(std::size_t maxOnScreen = 10) : maxOnScreen_(maxOnScreen > 0 ? maxOnScreen : 1) {}

  /// Shows a "+1" in `color` under `canvasPanel`: a put-away label of this pool when there is
  /// one, else a copy of `pointPf` while fewer than the most on screen are shown, else the
  /// oldest label on screen. Either way the label starts at the template's own placement
  /// under the panel, moved by `offsetX` along x (the panel's world units), and its animation
  /// starts over. Returns the label, or nullptr (and does nothing) when the template or the
  /// panel is missing; a template without a text label is still shown and moved.
  qf::GameObject* show(qf::Scene& scene, const qf::Ref<qf::GameObject>& pointPf, const qf::Ref<qf::GameObject>& canvasPanel,
                       const qf::Color& color, float offsetX);

  /// Labels made so far (on screen or put away), for tests and benchmarks.
  [[nodiscard]] std::size_t size() const { return labels_.size(); }

 private:
  qf::GameObject* takePutAway(const qf::GameObject& panel);
  qf::GameObject* takeOldest(const qf::GameObject& panel);
  [[nodiscard]] std::size_t labelsUnder(const qf::GameObject& panel) const;

  std::size_t maxOnScreen_;
  std::vector<qf::Ref<qf::GameObject>> labels_;
  std::size_t next_ = 0;  // where the search for a put-away label starts (the oldest label)
};
