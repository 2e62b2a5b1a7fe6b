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

class Object;

namespace detail {

/// One slot of the handle table: the live object, or the next free slot.
struct HandleSlot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
  std::uint32_t nextFree = 0;
};

/// The table behind every ObjectId. Every object's construction and destruction and every Ref
/// read go through it, so it is plain data with constant initialisation (no first-use guard,
/// nothing to destroy at exit: objects in static storage may be deleted after every other
/// static) and its fast paths are inline. Its storage is never given back; it only grows to the
/// largest number of objects alive at once.
struct HandleTable {
  HandleSlot* slots = nullptr;
  std::uint32_t size = 0;  // slots in use (slot 0 stays empty: the null handle)
  std::uint32_t capacity = 0;
  std::uint32_t freeHead = 0;
  std::size_t live = 0;

  ObjectId acquire(Object* object) {
    std::uint32_t index = freeHead;
    if (index != 0) {
      freeHead = slots[index].nextFree;
    } else {
      if (size == capacity) grow();
      index = size++;
    }
    HandleSlot& slot = slots[index];
    slot.object = object;
    ++live;
    return ObjectId{index, slot.generation};
  }

  void release(ObjectId id) {
    HandleSlot& slot = slots[id.index];
    if (slot.generation != id.generation || !slot.object) [[unlikely]] releasedTwice();
    slot.object = nullptr;
    if (++slot.generation == 0) slot.generation = 1;  // generation 0 would never go stale
    slot.nextFree = freeHead;
    freeHead = id.index;
    --live;
  }

  [[nodiscard]] Object* resolve(ObjectId id) const {
    if (id.index == 0 || id.index >= size) return nullptr;
    const HandleSlot& slot = slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }

  void grow();
  [[noreturn]] static void releasedTwice();
};

extern constinit HandleTable handles;

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPooledObjects = false;  // let the sanitizer see every object's memory on its own
#else
inline constexpr bool kPooledObjects = true;
#endif

/// Free lists of 16-byte size classes carved from 64 KiB chunks, behind Object's operator new
/// and delete. Like the handle table it is plain constant-initialised data with inline fast
/// paths: every object and list buffer of a level is made and freed here, and with the size
/// known where an object is deleted, its class is worked out when the program is compiled.
/// Objects belong to the engine's single thread.
struct ObjectPool {
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLine = 64;
  static constexpr std::size_t kLineAlignedAbove = 128;
  static constexpr std::size_t kMaxSize = 1024;
  static constexpr std::size_t kChunk = 64 * 1024;

  struct Block {
    Block* next;
  };
  Block* free[kMaxSize / kGrain] = {};
  char* next = nullptr;
  char* end = nullptr;

  // Blocks of more than two cache lines start on a line and span whole lines. Objects that big
  // (game objects, most behaviours) are read a line or two at a time by every frame's hook
  // passes and by their teardown, and a block that straddles one more line is one more fetch.
  static constexpr std::size_t blockSize(std::size_t size) {
    if (size > kLineAlignedAbove) return (size + kLine - 1) / kLine * kLine;
    return size == 0 ? kGrain : (size + kGrain - 1) / kGrain * kGrain;
  }

  void* take(std::size_t size) {
    const std::size_t bytes = blockSize(size);
    Block*& head = free[bytes / kGrain - 1];
    if (Block* b = head) {
      head = b->next;
      // After a scene unload the list runs through memory that has left the cache: fetch the
      // next block now so the next take() of this size does not wait for it.
      if (b->next) __builtin_prefetch(b->next, 1);
      return b;
    }
    return carve(bytes);
  }

  void give(void* p, std::size_t size) {
    Block*& head = free[blockSize(size) / kGrain - 1];
    Block* b = static_cast<Block*>(p);
    b->next = head;
    head = b;
  }

  void* carve(std::size_t bytes);  // a fresh block from the current chunk (or a new one)
};

extern constinit ObjectPool pool;

}  // namespace detail

/// Base of GameObject and Component: a registered identity. Copies get a new identity.
class Object {
 public:
  Object() : id_(detail::handles.acquire(this)) {}
  virtual ~Object() { detail::handles.release(id_); }
  Object& operator=(const Object&) = delete;

  /// This object's handle, valid until the object is deleted.
  [[nodiscard]] ObjectId objectId() const { return id_; }

  /// The live object behind a handle, or nullptr when the handle is null or stale.
  [[nodiscard]] static Object* resolve(ObjectId id) { return detail::handles.resolve(id); }

  /// Number of live objects (for tests and leak checks).
  [[nodiscard]] static std::size_t liveCount();

  /// Objects (game objects and components) come from size-class free lists that keep their
  /// memory: a level build makes thousands of them in one frame, and a reload reuses the warm
  /// blocks of the last level instead of going back to malloc and the kernel for fresh pages.
  /// Sizes over 1 KiB and sanitizer builds use the global allocator.
  static void* operator new(std::size_t size) { return allocateBlock(size); }
  static void operator delete(void* block, std::size_t size) noexcept { freeBlock(block, size); }
  /// A raw block of `size` bytes from the same pool, for per-object buffers (PoolAllocator.h):
  /// aligned like ::operator new, and on a cache line when over 128 bytes (pooled builds). Give
  /// it back with freeBlock and the same size.
  static void* allocateBlock(std::size_t size) {
    if (!detail::kPooledObjects || size > detail::ObjectPool::kMaxSize) return ::operator new(size);
    return detail::pool.take(size);
  }
  static void freeBlock(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!detail::kPooledObjects || size > detail::ObjectPool::kMaxSize) {
      ::operator delete(block, size);
      return;
    }
    detail::pool.give(block, size);
  }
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
