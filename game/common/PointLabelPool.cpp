#include "game/common/PointLabel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"

qf::GameObject* showPointLabel(qf::Scene& scene, const qf::Ref<qf::GameObject>& pointPf,
                               const qf::Ref<qf::GameObject>& canvasPanel, const qf::Color& color, float offsetX) {
  qf::GameObject* tpl = pointPf.get();
  qf::GameObject* panel = canvasPanel.get();
  if (!tpl || !panel) return nullptr;
  qf::GameObject& copy = scene.instantiate(*tpl, panel);
  if (auto* label = copy.getComponent<qf::Text>()) {
    label->setText("+1");
    label->color = color;
  }
  glm::vec3 p = copy.transform().position();
  p.x += offsetX;
  copy.transform().setPosition(p);
  return &copy;
}
