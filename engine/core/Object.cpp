#include "engine/core/Object.h"

#include <cstdint>
#include <new>

#include "engine/core/Assert.h"

namespace qf {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // let the sanitizer see every object's memory on its own
#else
constexpr bool kPooled = true;
#endif

// Free lists of 16-byte size classes carved from 64 KiB chunks. Like the handle table, objects
// belong to the engine's single thread.
class ObjectPool {
 public:
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLine = 64;
  static constexpr std::size_t kLineAlignedAbove = 128;
  static constexpr std::size_t kMaxSize = 1024;
  static constexpr std::size_t kChunk = 64 * 1024;

  void* take(std::size_t size) {
    const std::size_t bytes = blockSize(size);
    const std::size_t cls = bytes / kGrain - 1;
    if (Block* b = free_[cls]) {
      free_[cls] = b->next;
      // After a scene unload the list runs through memory that has left the cache: fetch the
      // next block now so the next take() of this size does not wait for it.
      if (b->next) __builtin_prefetch(b->next, 1);
      return b;
    }
    if (bytes > kLineAlignedAbove) next_ = alignUp(next_, kLine);  // never past end_: chunks end on a line
    if (!next_ || end_ - next_ < static_cast<std::ptrdiff_t>(bytes)) {
      next_ = static_cast<char*>(::operator new(kChunk, std::align_val_t{kLine}));
      end_ = next_ + kChunk;
    }
    void* out = next_;
    next_ += bytes;
    return out;
  }

  void give(void* p, std::size_t size) {
    const std::size_t cls = blockSize(size) / kGrain - 1;
    Block* b = static_cast<Block*>(p);
    b->next = free_[cls];
    free_[cls] = b;
  }

 private:
  struct Block {
    Block* next;
  };
  // Blocks of more than two cache lines start on a line and span whole lines. Objects that big
  // (game objects, most behaviours) are read a line or two at a time by every frame's hook
  // passes and by their teardown, and a block that straddles one more line is one more fetch.
  static std::size_t blockSize(std::size_t size) {
    if (size > kLineAlignedAbove) return (size + kLine - 1) / kLine * kLine;
    return size == 0 ? kGrain : (size + kGrain - 1) / kGrain * kGrain;
  }
  static char* alignUp(char* p, std::size_t to) {
    if (!p) return p;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>((at + to - 1) / to * to);
  }

  Block* free_[kMaxSize / kGrain] = {};
  char* next_ = nullptr;
  char* end_ = nullptr;
};

constinit ObjectPool gPool;

}  // namespace

namespace detail {

constinit HandleTable handles;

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

void* Object::allocateBlock(std::size_t size) {
  if (!kPooled || size > ObjectPool::kMaxSize) return ::operator new(size);
  return gPool.take(size);
}

void Object::freeBlock(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!kPooled || size > ObjectPool::kMaxSize) {
    ::operator delete(block, size);
    return;
  }
  gPool.give(block, size);
}

void* Object::operator new(std::size_t size) { return allocateBlock(size); }

void Object::operator delete(void* block, std::size_t size) noexcept { freeBlock(block, size); }


std::size_t Object::liveCount() { return detail::handles.live; }

}  // namespace qf
