#include "engine/core/Object.h"

#include <cstdint>
#include <new>

#include "engine/core/Assert.h"
#include "engine/core/ObjectMemory.h"

namespace qf {
namespace detail {

constinit HandleTable handles;

namespace {

// One list per size in 16-byte steps up to 1 KiB; larger objects use the global allocator.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kMaxPooled = 1024;

struct FreeBlock {
  FreeBlock* next;
};

constinit FreeBlock* freeLists[kMaxPooled / kGrain] = {};

// Fresh blocks are cut one after another from 64 KiB chunks, so the objects a level build makes
// together lie together in memory (the frame that later destroys them reads them in that order).
constexpr std::size_t kChunk = 64 * 1024;
constinit char* chunkNext = nullptr;
constinit char* chunkEnd = nullptr;

void* carve(std::size_t bytes) {
  if (!chunkNext || static_cast<std::size_t>(chunkEnd - chunkNext) < bytes) {
    chunkNext = static_cast<char*>(::operator new(kChunk));
    chunkEnd = chunkNext + kChunk;
  }
  void* out = chunkNext;
  chunkNext += bytes;
  return out;
}

std::size_t listOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

}  // namespace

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

void HandleTable::releasedTwice() {
  assertFailed("slot.generation == id.generation && slot.object", "handle released twice", __FILE__, __LINE__);
}

}  // namespace detail

std::size_t Object::liveCount() { return detail::handles.live; }

void* Object::operator new(std::size_t size) { return objectmemory::allocate(size); }

void Object::operator delete(void* block, std::size_t size) noexcept { objectmemory::release(block, size); }

void* objectmemory::allocate(std::size_t size) {
  if (size == 0 || size > detail::kMaxPooled) return ::operator new(size);
  detail::FreeBlock*& head = detail::freeLists[detail::listOf(size)];
  if (detail::FreeBlock* b = head) {
    head = b->next;
    return b;
  }
  return detail::carve((detail::listOf(size) + 1) * detail::kGrain);
}

void objectmemory::release(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0 || size > detail::kMaxPooled) {
    ::operator delete(block);
    return;
  }
  auto* b = static_cast<detail::FreeBlock*>(block);
  detail::FreeBlock*& head = detail::freeLists[detail::listOf(size)];
  b->next = head;
  head = b;
}

}  // namespace qf
