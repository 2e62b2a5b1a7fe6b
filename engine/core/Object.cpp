#include "engine/core/Object.h"

#include <cstdint>
#include <new>

#include "engine/core/Assert.h"

namespace qf {
namespace detail {

constinit HandleTable handles;
constinit ObjectPool pool;

void* ObjectPool::carve(std::size_t bytes) {
  if (bytes > kLineAlignedAbove && next) {  // never past end: chunks end on a line
    const auto at = reinterpret_cast<std::uintptr_t>(next);
    next = reinterpret_cast<char*>((at + kLine - 1) / kLine * kLine);
  }
  if (!next || end - next < static_cast<std::ptrdiff_t>(bytes)) {
    next = static_cast<char*>(::operator new(kChunk, std::align_val_t{kLine}));
    end = next + kChunk;
  }
  void* out = next;
  next += bytes;
  return out;
}

void HandleTable::grow() {
  const std::uint32_t more = capacity == 0 ? 4096 : capacity;
  QF_ASSERT(capacity <= UINT32_MAX - more, "object handle table is full");
  auto* bigger = static_cast<HandleSlot*>(::operator new(sizeof(HandleSlot) * (capacity + more)));
  for (std::uint32_t i = 0; i < capacity; ++i) new (bigger + i) HandleSlot(slots[i]);
  for (std::uint32_t i = capacity; i < capacity + more; ++i) new (bigger + i) HandleSlot();
  ::operator delete(slots);
  slots = bigger;
  capacity += more;
  if (size == 0) size = 1;  // reserve the null handle's slot
}

void HandleTable::releasedTwice() { assertFailed("slot.generation == id.generation && slot.object", "handle released twice"); }

}  // namespace detail

std::size_t Object::liveCount() { return detail::handles.live; }

}  // namespace qf
