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

  /// Objects come from the free lists of ObjectMemory.h (why: see there).
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;
  /// Over-aligned types bypass the lists, in both directions.
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept {
    (void)size;  // the unsized form: sized deallocation is optional (clang leaves it off)
    ::operator delete(block, align);
  }
  /// Placement forms stay available (a class-level operator new would hide them).
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

 protected:
  /// A copy is a new object: it gets an identity of its own.
  Object(const Object&) : Object() {}

 private:
  ObjectId id_;
};

}  // namespace qf
