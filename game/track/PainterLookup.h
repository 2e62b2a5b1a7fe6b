#pragma once
// Finding "the first scene object tagged Painter" and its world z every frame (the track's
// sweeper asks in every frame).
//
// The answer is kept once for every asker, stamped with the
// scene and its tag epoch (Scene::tagEpoch moves whenever a find-by-tag answer may change) and
// with the painter's transform version. A missing painter reads as nullptr, so the caller's
// step does nothing.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/common/Tags.h"

/// The painter as `asker`'s scene sees it now.
struct PainterSight {
  /// The first active object tagged "Painter", or nullptr.
  const qf::GameObject* painter = nullptr;
  /// Its world z (0 without a painter).
  float z = 0.0f;
};

/// An object's world z, read again only when its transform version moves.
class CachedWorldZ {
 public:
  /// The world z of `t` (world units), from the cache while `t`'s version has not moved.
  float of(const qf::Transform& t) {
    if (t.version() + 1 != stamp_) {  // a version that wraps to 0 reads again every time: still right
      z_ = t.localToWorld()[3].z;     // leaves the pose clean: the next move bumps the version
      stamp_ = t.version() + 1;
    }
    return z_;
  }
  /// Forgets the value (a copy must not trust its original's).
  void reset() { stamp_ = 0; }

 private:
  float z_ = 0.0f;
  std::uint32_t stamp_ = 0;  // the version read at, plus one; 0: nothing read yet
};

/// What findPainter knows; one for the whole program (the engine runs on one thread).
class PainterLookup {
 public:
  /// The painter of `scene` now (no painter: none is tagged "Painter" and active).
  PainterSight find(const qf::Scene& scene) {
    if (&scene != scene_ || scene.tagEpoch() != epoch_) {
      scene_ = &scene;
      epoch_ = scene.tagEpoch();
      painter_ = scene.findWithTag(Tags::Painter);
      z_.reset();
    }
    if (!painter_) return {};
    return {painter_, z_.of(painter_->transform())};
  }

 private:
  const qf::Scene* scene_ = nullptr;
  std::uint64_t epoch_ = 0;
  const qf::GameObject* painter_ = nullptr;
  CachedWorldZ z_;
};

/// The painter of `asker`'s scene and its world z; no painter when the scene has no active
/// object tagged "Painter".
inline PainterSight findPainter(const qf::Component& asker) {
  static PainterLookup lookup;
  return lookup.find(asker.scene());
}
