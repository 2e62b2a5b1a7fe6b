#pragma once
// The "+1" point label shown on the screen whenever something scores (a painted tile, a painter
// growth, a diamond). The label's own animation and removal belong to its template.

#include "engine/core/Color.h"
#include "engine/core/Ref.h"

namespace qf {
class GameObject;
class Scene;
}  // namespace qf

/// Copies `pointPf` under `canvasPanel` (keeping the template's own placement under it), sets
/// its root's text label to "+1" in `color` and moves it by `offsetX` along x (the panel's world
/// units). Returns the copy, or nullptr (and does nothing) when the template or the panel is
/// missing; a template without a text label still gets copied and moved.
qf::GameObject* showPointLabel(qf::Scene& scene, const qf::Ref<qf::GameObject>& pointPf,
                               const qf::Ref<qf::GameObject>& canvasPanel, const qf::Color& color, float offsetX);
