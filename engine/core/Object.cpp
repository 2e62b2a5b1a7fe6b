#include "engine/core/Object.h"

#include <vector>

#include "engine/core/Assert.h"

namespace qf {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
  std::uint32_t nextFree = 0;
};

struct HandleTable {
  std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty: the null handle
  std::uint32_t freeHead = 0;
  std::size_t live = 0;

  ObjectId acquire(Object* object) {
    std::uint32_t index = freeHead;
    if (index != 0) {
      freeHead = slots[index].nextFree;
    } else {
      index = static_cast<std::uint32_t>(slots.size());
      slots.emplace_back();
    }
    Slot& slot = slots[index];
    slot.object = object;
    ++live;
    return ObjectId{index, slot.generation};
  }

  void release(ObjectId id) {
    Slot& slot = slots[id.index];
    QF_ASSERT(slot.generation == id.generation && slot.object, "handle released twice");
    slot.object = nullptr;
    if (++slot.generation == 0) slot.generation = 1;  // generation 0 would never go stale
    slot.nextFree = freeHead;
    freeHead = id.index;
    --live;
  }
};

HandleTable& table() {
  static HandleTable instance;
  return instance;
}

}  // namespace

Object::Object() : id_(table().acquire(this)) {}

Object::~Object() { table().release(id_); }

Object* Object::resolve(ObjectId id) {
  const HandleTable& t = table();
  if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
  const Slot& slot = t.slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t Object::liveCount() { return table().live; }

}  // namespace qf
