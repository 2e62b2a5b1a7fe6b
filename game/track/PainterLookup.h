#pragma once
// Finding "the first scene object tagged Painter" every frame, for pieces that exist by the
// thousand. The result is cached in the caller's handle and reused while it still answers the
// question (alive, active, still tagged "Painter"); otherwise the scene is asked again. A missing
// painter reads as nullptr, so the caller's step does nothing.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "game/common/Tags.h"

/// The painter object of `asker`'s scene, or nullptr when it has no active object tagged
/// "Painter". The scene is only visited when the cache no longer answers.
inline qf::GameObject* findPainter(const qf::Component& asker, qf::Ref<qf::GameObject>& cache) {
  qf::GameObject* p = cache.get();
  if (p && p->activeInHierarchy() && p->compareTag(Tags::Painter)) return p;
  p = asker.scene().findWithTag(Tags::Painter);
  cache = p;
  return p;
}

/// The world z of `painter`. Some 1,500 tiles ask in every frame; the answer is shared until the
/// painter's pose may have changed (its transform version moves) or another object is asked about.
inline float painterZ(const qf::GameObject& painter) {
  static qf::ObjectId lastId{};
  static std::uint32_t lastVersion = 0;
  static float lastZ = 0.0f;
  const qf::Transform& t = painter.transform();
  if (painter.objectId() != lastId || t.version() != lastVersion) {
    lastId = painter.objectId();
    lastVersion = t.version();
    lastZ = t.localToWorld()[3].z;  // also leaves the pose clean, so the next move bumps the version
  }
  return lastZ;
}
