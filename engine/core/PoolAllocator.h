#pragma once
// PoolAllocator: a standard allocator over the object pool's size classes, for the small buffers
// every object carries (its component and child lists). A level build makes thousands of these
// in one frame and frees them in the frame its tiles fall behind; taking them from the same free
// lists as the objects keeps both the cost and the memory they touch small.

#include <cstddef>

#include "engine/core/Object.h"

namespace qf {

template <class T>
class PoolAllocator {
 public:
  static_assert(alignof(T) <= alignof(std::max_align_t), "pool blocks have the global allocator's alignment");
  using value_type = T;

  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>& /*other*/) noexcept {}  // NOLINT(google-explicit-constructor)

  /// Room for `n` values (throws std::bad_alloc like the global allocator).
  [[nodiscard]] T* allocate(std::size_t n) { return static_cast<T*>(Object::allocateBlock(n * sizeof(T))); }
  /// Gives back what allocate(n) returned, with the same `n`.
  void deallocate(T* block, std::size_t n) noexcept { Object::freeBlock(block, n * sizeof(T)); }

  template <class U>
  friend bool operator==(const PoolAllocator& /*a*/, const PoolAllocator<U>& /*b*/) noexcept {
    return true;  // one pool: any instance frees what another took
  }
};

}  // namespace qf
