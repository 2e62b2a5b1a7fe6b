#pragma once
// ShapeCache: Bullet shapes shared by every body of the same primitive and size (a thousand
// copies of one template share one box). Internal to the physics server; this header includes Bullet and
// is never included by a public header.

#include <map>
#include <memory>
#include <tuple>

#include <btBulletCollisionCommon.h>

#include "engine/physics/PhysicsServer.h"

namespace qf {

class ShapeCache {
 public:
  using Key = std::tuple<int, float, float, float, float, float, int>;

 private:
  struct Entry {
    std::unique_ptr<btCollisionShape> shape;
    int refs = 0;
  };
  using Map = std::map<Key, Entry>;

 public:
  /// A counted reference to one cached shape; default-constructed it names nothing.
  using Handle = Map::iterator;

  /// The shape for `desc`, made on first use. A non-positive size is a bug (asserts).
  Handle acquire(const ShapeDesc& desc);
  /// Drops one reference; the shape is freed with the last one.
  void release(Handle handle);
  [[nodiscard]] static btCollisionShape* shape(Handle handle) { return handle->second.shape.get(); }

 private:
  Map shapes_;
};

}  // namespace qf
