#pragma once
// ObjectMemory: free lists by size (16-byte steps up to 1 KiB) that keep their blocks, behind
// the objects (GameObject, components) and the lists every object carries.
//
// Why: a scene may destroy hundreds of objects in a frame and build thousands, and glibc's
// free() of that many small blocks, next to Bullet's own, took most of such a frame (measured
// with the game's level benchmark: 2.1 M instructions with lists like these, 5.1 M without). The lists are plain: no size classes cached elsewhere, no alignment games, the same
// in every build (sanitizer builds included). Objects belong to the engine's single thread.

#include <cstddef>

namespace qf::objectmemory {

/// A block of at least `size` bytes, aligned like ::operator new.
[[nodiscard]] void* allocate(std::size_t size);
/// Gives back a block from allocate() with the same `size`.
void release(void* block, std::size_t size) noexcept;

/// A standard allocator over these lists, for the lists objects carry.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() noexcept = default;
  template <class U>
  Allocator(const Allocator<U>& /*other*/) noexcept {}  // NOLINT(google-explicit-constructor)
  [[nodiscard]] T* allocate(std::size_t n) { return static_cast<T*>(objectmemory::allocate(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) noexcept { objectmemory::release(block, n * sizeof(T)); }
  template <class U>
  friend bool operator==(const Allocator& /*a*/, const Allocator<U>& /*b*/) noexcept {
    return true;
  }
};

}  // namespace qf::objectmemory
