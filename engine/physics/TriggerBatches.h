#pragma once
// TriggerBatches: static triggers that joined the world together (a group of tiles), as the
// children of compound shapes of at most kBatchSize: one Bullet object where there were hundreds,
// which leaves the world whole once its bodies are gone. Each body keeps its own Bullet object,
// outside the world, for its pose and shape; the compound lists that shape at that pose, and the
// child index Bullet reports in a ray hit names the body. A body that leaves its batch is a hole
// (named by no body) until compact().
//
// A trigger needs to know what overlaps it, not where two shapes touch, so batches stay out of
// Bullet's pair search and contact generation (which would make a contact manifold for every
// tile under a moving box): overlapping() answers for one moving body, through the compound's
// own box tree and an exact shape test. Ray casts still see the batches. Internal to the physics
// server; this header includes Bullet.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

namespace qf {

class PairFilter;

class TriggerBatches {
 public:
  static constexpr std::size_t kBatchSize = 256;

  /// A body to batch: its slot in the server and its own (unlisted) Bullet object.
  struct Member {
    std::uint32_t body;
    btCollisionObject* object;
  };

  /// Batches join `world`, where they pair with nothing.
  explicit TriggerBatches(btCollisionWorld& world);
  ~TriggerBatches();
  TriggerBatches(const TriggerBatches&) = delete;
  TriggerBatches& operator=(const TriggerBatches&) = delete;

  /// Adds static triggers of one layer as batches: split in halves along their widest extent
  /// until each part holds at most kBatchSize, each part one compound. A track laid group by
  /// group gets a batch a group.
  void add(std::vector<Member>& members);
  /// True while `body` is a child of a batch.
  [[nodiscard]] bool holds(std::uint32_t body) const {
    return body < places_.size() && places_[body].batch >= 0;
  }
  /// `body` leaves its batch: its child is a hole until compact().
  void leave(std::uint32_t body);
  /// Takes the holes out of the batches that have them, and drops emptied batches whole.
  void compact();

  /// Whether a Bullet object is a batch.
  static bool isBatch(const btCollisionObject& o) { return o.getUserIndex() < 0; }
  /// The body that child `child` of batch object `batch` names, 0 for a hole.
  [[nodiscard]] std::uint32_t childBody(const btCollisionObject& batch, int child) const;

  /// Adds to `out` the batched bodies, on layers that meet the layer of `mover`, whose shapes
  /// overlap the shape of `mover` at its current pose (touching is not overlapping).
  void overlapping(btCollisionObject& mover, const PairFilter& layers, std::vector<std::uint32_t>& out);

 private:
  struct Batch {
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btCollisionObject> object;
    std::vector<Member> children;  // the body of each child index; body 0 once it has left
    std::size_t live = 0;
    bool dirty = false;  // has holes, taken out at the next compact()
  };
  struct Place {
    std::int32_t batch = -1;
    std::int32_t child = -1;
  };

  void addInHalves(std::vector<Member>& members);
  void make(const std::vector<Member>& members);

  btCollisionWorld& world_;
  std::vector<std::unique_ptr<Batch>> batches_;  // null where a batch was freed
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> dirty_;
  std::vector<Place> places_;  // by body slot
  std::vector<int> candidates_;  // scratch of overlapping(): children whose boxes overlap
};

}  // namespace qf
