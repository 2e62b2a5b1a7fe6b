#pragma once
// Identity of engine objects (game objects and components) and the handle table behind Ref<T>.
//
// Every Object owns one slot of a process-wide table for exactly its lifetime. A handle is the
// pair {index, generation}; freeing a slot bumps its generation, so handles taken earlier read as
// null from then on, and a slot's index is reused only with a new generation. Index 0 is never
// used, so a zero handle is null. The table is the one piece of process-wide state the object
// model needs: handles must resolve without a context pointer so that they can sit in any field.

#include <cstddef>
#include <cstdint>
#include <new>

namespace qf {

/// A weak identity: zero means null; a stale generation resolves to null.
struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  /// True for a handle that was ever issued (it may still be stale).
  constexpr explicit operator bool() const { return index != 0; }
  friend constexpr bool operator==(ObjectId, ObjectId) = default;
};

/// Base of GameObject and Component: a registered identity. Copies get a new identity.
class Object {
 public:
  Object();
  virtual ~Object();
  Object& operator=(const Object&) = delete;

  /// This object's handle, valid until the object is deleted.
  [[nodiscard]] ObjectId objectId() const { return id_; }

  /// The live object behind a handle, or nullptr when the handle is null or stale.
  [[nodiscard]] static Object* resolve(ObjectId id);

  /// Number of live objects (for tests and leak checks).
  [[nodiscard]] static std::size_t liveCount();

  /// Objects (game objects and components) come from size-class free lists that keep their
  /// memory: a level build makes thousands of them in one frame, and a reload reuses the warm
  /// blocks of the last level instead of going back to malloc and the kernel for fresh pages.
  /// Sizes over 1 KiB and sanitizer builds use the global allocator.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;
  /// A raw block of `size` bytes (aligned like ::operator new) from the same pool; for per-object buffers
  /// (see PoolAllocator.h). Give it back with freeBlock and the same size.
  static void* allocateBlock(std::size_t size);
  static void freeBlock(void* block, std::size_t size) noexcept;
  /// Over-aligned types bypass the pool, in both directions.
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept {
    ::operator delete(block, size, align);
  }
  /// Placement forms stay available (class-level operator new would hide them).
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

 protected:
  /// A copy is a new object: it gets an identity of its own.
  Object(const Object&) : Object() {}

 private:
  ObjectId id_;
};

}  // namespace qf
