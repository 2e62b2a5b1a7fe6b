/*
 * Turns a wall's blocks from kinematic props into falling bodies on the first accepted touch.
 * isExplose guards the burst against repeats, and WallDebris polls the same flag to start its
 * clearing.
 */
#include "game/track/Wall.h"

#include "engine/core/GameObject.h"
#include "engine/core/Schema.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/common/Tags.h"
#include "game/control/GameManager.h"
#include "game/track/PaintColor.h"
#include "game/common/Sounds.h"

void Wall::release() const {
  for (const qf::Ref<qf::GameObject>& block : blocsObj) {
    qf::GameObject* b = block.get();
    if (!b) continue;
    if (auto* body = b->getComponent<qf::Rigidbody>()) {
      body->setKinematic(false);
      body->setUseGravity(true);
    }
  }
}

void Wall::onTriggerEnter(qf::Collider& other) {
  const qf::GameObject& o = other.gameObject();
  if (!(o.compareTag(Tags::Player) || o.compareTag(Tags::Painter)) || isExplose) return;
  const GameManager* gm = GameManager::instance.get();
  // Without a manager or a current colour, paint is empty: the wall still bursts and its blocks
  // keep their colours.
  const std::optional<qf::Color> paint = gm ? currentPaintColor(*gm) : std::nullopt;
  for (const qf::Ref<qf::GameObject>& block : blocsObj) {
    qf::GameObject* b = block.get();
    if (!b) continue;
    // The block's own material copy: other blocks sharing the template's material keep theirs.
    if (paint)
      if (auto* r = b->getComponentInChildren<qf::MeshRenderer>()) r->material().color = *paint;
    // A block without a body on its own object is recoloured but not released.
    if (auto* body = b->getComponent<qf::Rigidbody>()) {
      body->setKinematic(false);
      body->setUseGravity(true);
    }
  }
  isExplose = true;
  Sounds::play(engine(), Sounds::Break);
}

void Wall::ExploseWall() {
  if (!isExplose) return;
  release();
}

// isExplose is a field here, so a wall can start with it true: touches then do nothing, while
// ExploseWall still releases the blocks.
void Wall::describe(qf::SchemaBuilder<Wall>& s) {
  s.field("blocsObj", &Wall::blocsObj).field("isExplose", &Wall::isExplose).op("ExploseWall", &Wall::ExploseWall);
}
