#pragma once
// TriggerBatches: static triggers that joined the world together (a group of tiles), in batches
// of at most kBatchSize: one Bullet object where there were hundreds, which leaves the world
// whole once its bodies are gone. Each body keeps its own Bullet object, outside the world, for
// its pose and shape; the batch's object is a box around them all, which is all that Bullet's
// broadphase needs of it (the searches below answer for the bodies inside). A body that leaves
// its batch is a hole until compact().
//
// A trigger needs to know what overlaps it, not where two shapes touch, so batches stay out of
// Bullet's pair search and contact generation (which would make a contact manifold for every
// tile under a moving box): overlapping() answers for one moving body with an exact shape test.
// A ray that meets a batch's box asks forEachAlong() for the children along it. Both look the
// children up in a list sorted along the batch's longest extent (a batch is a stretch of track):
// made in one pass when the batch is made, where a box tree would take a costly insertion a
// child. Internal to the physics server; this header includes Bullet.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <LinearMath/btAabbUtil2.h>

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
  /// until each part holds at most kBatchSize, each part one batch. A track laid group by group
  /// gets a batch a group.
  void add(std::vector<Member>& members);
  /// True while `body` is a child of a batch.
  [[nodiscard]] bool holds(std::uint32_t body) const {
    return body < places_.size() && places_[body] >= 0;
  }
  /// `body` leaves its batch: it is a hole until compact().
  void leave(std::uint32_t body);
  /// Takes the holes out of the batches that have them (their boxes shrink to what is left), and
  /// drops emptied batches whole.
  void compact();

  /// Whether a Bullet object is a batch.
  static bool isBatch(const btCollisionObject& o) { return o.getUserIndex() < 0; }

  /// Calls `f(member)` for each body of batch object `batch` whose box the segment from `from`
  /// to `to` crosses.
  template <class F>
  void forEachAlong(const btCollisionObject& batch, const btVector3& from, const btVector3& to, F&& f) const {
    const Batch& b = *batches_[static_cast<std::size_t>(-1 - batch.getUserIndex())];
    btVector3 mn = from, mx = from;
    mn.setMin(to);
    mx.setMax(to);
    forEachInBox(b, mn, mx, [&](const Entry& e) {
      btScalar param = 1;
      btVector3 normal;
      if (btRayAabb(from, to, e.mn, e.mx, param, normal)) f(e.member);
    });
  }

  /// Adds to `out` the batched bodies, on layers that meet the layer of `mover`, whose shapes
  /// overlap the shape of `mover` at its current pose (touching is not overlapping).
  void overlapping(btCollisionObject& mover, const PairFilter& layers, std::vector<std::uint32_t>& out);

 private:
  // A child as the searches see it: its box and its body.
  struct Entry {
    btVector3 mn, mx;
    Member member;
  };
  struct Batch {
    std::uint32_t index = 0;
    std::unique_ptr<btBoxShape> shape;  // the box mn..mx, about the object's origin
    std::unique_ptr<btCollisionObject> object;
    std::size_t live = 0;
    bool dirty = false;  // has holes, taken out at the next compact()
    // The children by the low end of their boxes along `axis`, the batch's longest extent;
    // `longest` is the longest child box along it, and mn, mx the box around them all.
    std::vector<Entry> sorted;
    int axis = 0;
    btScalar longest = 0;
    btVector3 mn, mx;
  };
  void addInHalves(std::vector<Member>& members);
  void make(const std::vector<Member>& members);
  // Sets mn, mx to the box around the batch's children in `sorted`, and its object to that box.
  static void fitBox(Batch& b);

  // Calls `f(entry)` for each child of `b`, still in it, whose box overlaps the box mn..mx.
  template <class F>
  void forEachInBox(const Batch& b, const btVector3& mn, const btVector3& mx, F&& f) const {
    if (!TestAabbAgainstAabb2(b.mn, b.mx, mn, mx)) return;
    const btScalar low = mn[b.axis] - b.longest;
    auto e = std::lower_bound(b.sorted.begin(), b.sorted.end(), low,
                              [&b](const Entry& x, btScalar v) { return x.mn[b.axis] < v; });
    for (; e != b.sorted.end() && e->mn[b.axis] <= mx[b.axis]; ++e) {
      if (places_[e->member.body] == static_cast<std::int32_t>(b.index) && TestAabbAgainstAabb2(e->mn, e->mx, mn, mx)) f(*e);
    }
  }

  btCollisionWorld& world_;
  std::vector<std::unique_ptr<Batch>> batches_;  // null where a batch was freed
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> dirty_;
  std::vector<std::int32_t> places_;  // the batch of each body slot, -1 for none
};

}  // namespace qf
