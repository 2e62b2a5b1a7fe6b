/*
 * Shows a point label from one of three sources, tried in turn: an inactive label, the oldest one
 * once the panel holds the maximum, or a new copy of the template. Both searches walk labels_ as a
 * ring from next_ and leave next_ just past the label they took, so that one is tried last next
 * time.
 */
#include "game/common/PointLabelPool.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

qf::GameObject* PointLabelPool::show(qf::Scene& scene, const qf::Ref<qf::GameObject>& pointPf,
                                     const qf::Ref<qf::GameObject>& canvasPanel, const qf::Color& color, float offsetX) {
  qf::GameObject* tpl = pointPf.get();
  qf::GameObject* panel = canvasPanel.get();
  if (!tpl || !panel) return nullptr;

  qf::GameObject* label = takePutAway(*panel);
  if (!label && labelsUnder(*panel) >= maxOnScreen_) label = takeOldest(*panel);
  if (label) {
    // Back to the template's placement before it wakes: its animation takes the pose it wakes in
    // as the start of its float.
    const auto* placement = tpl->getComponent<qf::RectTransform>();
    if (auto* rect = label->getComponent<qf::RectTransform>(); rect && placement)
      rect->setAnchoredPosition(placement->anchoredPosition());
    else
      label->transform().setLocalPosition(tpl->transform().localPosition());
  } else {
    // Dead handles are dropped before the list grows; erasing shifts the indices, so the old next_
    // no longer fits.
    std::erase_if(labels_, [](const qf::Ref<qf::GameObject>& l) { return !l; });
    next_ = 0;
    label = &scene.instantiate(*tpl, panel);
    labels_.emplace_back(label);
  }
  if (auto* text = label->getComponent<qf::Text>()) {
    text->setText("+1");
    text->color = color;
  }
  // Read after the placement reset, so offsets do not add up when a label is reused.
  glm::vec3 p = label->transform().position();
  p.x += offsetX;
  label->transform().setPosition(p);
  label->setActive(true);
  return label;
}

qf::GameObject* PointLabelPool::takePutAway(const qf::GameObject& panel) {
  const std::size_t n = labels_.size();
  // Labels end in the order they were shown, so the oldest is nearly always the one put away.
  for (std::size_t i = 0; i < n; ++i) {
    // With 10 labels and next_ at 8 the tries go 8, 9, 0, 1 and on; an empty list never reaches
    // the modulo.
    const std::size_t at = (next_ + i) % n;
    qf::GameObject* l = labels_[at].get();
    if (l && !l->activeSelf() && l->transform().parent() == &panel.transform()) {
      next_ = (at + 1) % n;
      return l;
    }
  }
  return nullptr;
}

qf::GameObject* PointLabelPool::takeOldest(const qf::GameObject& panel) {
  const std::size_t n = labels_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = (next_ + i) % n;
    qf::GameObject* l = labels_[at].get();
    if (l && l->transform().parent() == &panel.transform()) {
      next_ = (at + 1) % n;
      l->setActive(false);  // so that waking it again starts its animation over
      return l;
    }
  }
  return nullptr;
}

std::size_t PointLabelPool::labelsUnder(const qf::GameObject& panel) const {
  // Inactive labels count too, but show() asks only after takePutAway() found none under this
  // panel.
  return static_cast<std::size_t>(std::count_if(labels_.begin(), labels_.end(), [&](const qf::Ref<qf::GameObject>& l) {
    return l && l->transform().parent() == &panel.transform();
  }));
}
