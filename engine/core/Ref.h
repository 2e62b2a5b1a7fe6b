#pragma once
// Ref<T>: the only way one object holds another object or component.
//
// A Ref is a small {index, generation} handle. It reads as null once its target has been deleted
// (destroyed at the end of a frame, or its scene unloaded). Dereferencing a null Ref with -> or *
// throws NullRefError; the frame loop catches it around every behaviour hook, reports it once with
// the behaviour's name, and goes on with the next hook. Nothing is ever undefined behaviour.

#include <stdexcept>
#include <type_traits>

#include "engine/core/Object.h"

namespace qf {

/// Thrown when a null or dead Ref is dereferenced.
class NullRefError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

template <class T>
class Ref {
 public:
  constexpr Ref() = default;
  constexpr Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* target) : id_(target ? target->objectId() : ObjectId{}) {}  // NOLINT(google-explicit-constructor)
  Ref(T& target) : id_(target.objectId()) {}                          // NOLINT(google-explicit-constructor)

  /// Converts from a Ref of a derived type.
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Ref(const Ref<U>& other) : id_(other.objectId()) {}  // NOLINT(google-explicit-constructor)

  /// The target, or nullptr once it is gone.
  [[nodiscard]] T* get() const {
    static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs an engine object type");
    return static_cast<T*>(Object::resolve(id_));
  }

  /// The target; throws NullRefError when it is gone.
  T* operator->() const { return checked(); }
  T& operator*() const { return *checked(); }

  [[nodiscard]] explicit operator bool() const { return get() != nullptr; }
  [[nodiscard]] bool alive() const { return get() != nullptr; }

  /// The raw handle (for tables and remapping).
  [[nodiscard]] ObjectId objectId() const { return id_; }
  /// Makes a Ref from a raw handle; the caller vouches that the handle names a T.
  static Ref fromId(ObjectId id) {
    Ref r;
    r.id_ = id;
    return r;
  }

  void reset() { id_ = {}; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* checked() const {
    T* p = get();
    if (!p) throw NullRefError("dereferenced a null or destroyed reference");
    return p;
  }

  ObjectId id_;
};

}  // namespace qf
