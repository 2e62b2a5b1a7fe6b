#pragma once
// The "+1" point labels of one level (a painted tile, a painter growth, a diamond), and their
// reuse. A label's float, fade and end belong to its template: the template's animation calls
// pfPOINT removePoint when it is done, which puts the label away (deactivates it). The next
// point shows a put-away label again instead of copying the template, so a run that scores
// hundreds of points a second copies the template only as often as labels are on screen at once.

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
  /// Shows a "+1" in `color` under `canvasPanel`: a put-away label of this pool when there is
  /// one, else a copy of `pointPf`. Either way the label starts at the template's own placement
  /// under the panel, moved by `offsetX` along x (the panel's world units), and its animation
  /// starts over. Returns the label, or nullptr (and does nothing) when the template or the
  /// panel is missing; a template without a text label is still shown and moved.
  qf::GameObject* show(qf::Scene& scene, const qf::Ref<qf::GameObject>& pointPf, const qf::Ref<qf::GameObject>& canvasPanel,
                       const qf::Color& color, float offsetX);

  /// Labels made so far (on screen or put away), for tests and benchmarks.
  [[nodiscard]] std::size_t size() const { return labels_.size(); }

 private:
  qf::GameObject* takePutAway(const qf::GameObject& panel);

  std::vector<qf::Ref<qf::GameObject>> labels_;
  std::size_t next_ = 0;  // where the search for a put-away label starts (the oldest label)
};
