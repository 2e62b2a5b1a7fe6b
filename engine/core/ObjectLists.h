#pragma once
// The owning lists every object carries. Their buffers come from the object pool (PoolAllocator):
// they are made and freed by the thousand with the objects themselves.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/PoolAllocator.h"

namespace qf {

class Component;
class GameObject;

/// An ordered list of owned objects that keeps its first `N` in place: most objects carry one to
/// three components, and those then need no buffer of their own to make, free or fetch from
/// memory when the object goes. Longer lists move to a pool buffer. Iterators and references
/// stay valid until the list next grows or an element is erased.
template <class T, std::uint32_t N>
class InlineOwnerList {
 public:
  using value_type = std::unique_ptr<T>;
  using iterator = value_type*;
  using const_iterator = const value_type*;

  InlineOwnerList() noexcept {}  // NOLINT(modernize-use-equals-default): the union needs it
  ~InlineOwnerList() {
    clear();
    if (onHeap()) Object::freeBlock(heap_, capacity_ * sizeof(value_type));
  }
  InlineOwnerList(const InlineOwnerList&) = delete;
  InlineOwnerList& operator=(const InlineOwnerList&) = delete;

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] value_type* data() { return onHeap() ? heap_ : inline_; }
  [[nodiscard]] const value_type* data() const { return onHeap() ? heap_ : inline_; }
  [[nodiscard]] iterator begin() { return data(); }
  [[nodiscard]] iterator end() { return data() + size_; }
  [[nodiscard]] const_iterator begin() const { return data(); }
  [[nodiscard]] const_iterator end() const { return data() + size_; }
  /// Element `i`; out of range is a bug.
  value_type& operator[](std::size_t i) {
    QF_ASSERT(i < size_, "list index out of range");
    return data()[i];
  }
  const value_type& operator[](std::size_t i) const {
    QF_ASSERT(i < size_, "list index out of range");
    return data()[i];
  }

  /// Appends (may move the elements: iterators are invalidated when it grows).
  void push_back(value_type&& v) {
    if (size_ == capacity_) reserve(std::size_t{capacity_} * 2);
    new (data() + size_) value_type(std::move(v));
    ++size_;
  }
  /// Room for `n` elements in all.
  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    QF_ASSERT(n <= UINT32_MAX / sizeof(value_type), "list too long");
    auto* bigger = static_cast<value_type*>(Object::allocateBlock(n * sizeof(value_type)));
    value_type* from = data();
    for (std::uint32_t i = 0; i < size_; ++i) {
      new (bigger + i) value_type(std::move(from[i]));
      from[i].~value_type();
    }
    if (onHeap()) Object::freeBlock(heap_, capacity_ * sizeof(value_type));
    heap_ = bigger;
    capacity_ = static_cast<std::uint32_t>(n);
  }
  /// Removes (and destroys) the element at `at`, keeping the order of the rest.
  iterator erase(const_iterator at) {
    value_type* d = data();
    const auto i = static_cast<std::size_t>(at - d);
    QF_ASSERT(i < size_, "erase past the end");
    for (std::size_t j = i; j + 1 < size_; ++j) d[j] = std::move(d[j + 1]);
    d[size_ - 1].~value_type();
    --size_;
    return d + i;
  }
  /// Destroys every element, first to last (the buffer stays).
  void clear() {
    value_type* d = data();
    for (std::uint32_t i = 0; i < size_; ++i) d[i].~value_type();
    size_ = 0;
  }

 private:
  [[nodiscard]] bool onHeap() const { return capacity_ > N; }

  union {
    value_type inline_[N];
    value_type* heap_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = N;
};

/// An object's children, in order (nullptr where one left and the hole is not compacted yet).
using ChildList = std::vector<std::unique_ptr<GameObject>, PoolAllocator<std::unique_ptr<GameObject>>>;
/// An object's components, in the order they were added.
using ComponentList = InlineOwnerList<Component, 3>;

}  // namespace qf
