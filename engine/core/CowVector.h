#pragma once
// CowVector<T>: a vector whose copies share one buffer until one of them is edited. Components
// copied by the thousand (every copy's animator) carry the same state-machine data as their
// template; sharing it makes the copy a reference-count bump instead of a deep copy of every
// string and keyframe.
//
// Reading through a const CowVector never copies. Any non-const access (operator[], begin/end,
// push_back, resize, edit(), ...) first gives this vector a buffer of its own when the buffer is
// shared. A reference or iterator obtained from a non-const access is valid until this vector
// is next copied from or edited: copying a CowVector while holding such a reference and then
// writing through it would edit the copy too.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace qf {

template <class T>
class CowVector {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  /// An empty vector (no buffer until the first edit).
  CowVector() = default;
  /// Takes the values of `values`.
  CowVector(std::vector<T> values) : data_(std::make_shared<std::vector<T>>(std::move(values))) {}  // NOLINT
  /// Takes the listed values.
  CowVector(std::initializer_list<T> values) : data_(std::make_shared<std::vector<T>>(values)) {}
  /// Replaces the values.
  CowVector& operator=(std::initializer_list<T> values) {
    data_ = std::make_shared<std::vector<T>>(values);
    return *this;
  }
  /// Replaces the values.
  CowVector& operator=(std::vector<T> values) {
    data_ = std::make_shared<std::vector<T>>(std::move(values));
    return *this;
  }

  /// The values, read-only (never copies).
  [[nodiscard]] const std::vector<T>& view() const { return data_ ? *data_ : none(); }
  /// The values, to edit: unshares first.
  [[nodiscard]] std::vector<T>& edit() {
    if (!data_) {
      data_ = std::make_shared<std::vector<T>>();
    } else if (data_.use_count() > 1) {
      data_ = std::make_shared<std::vector<T>>(*data_);
    }
    return *data_;
  }
  /// True when this vector and `other` share one buffer (for tests and tools).
  [[nodiscard]] bool sharesWith(const CowVector& other) const { return data_ && data_ == other.data_; }

  /// Number of values.
  [[nodiscard]] std::size_t size() const { return view().size(); }
  /// True when there are no values.
  [[nodiscard]] bool empty() const { return view().empty(); }
  /// Value `i` (must be < size()).
  const T& operator[](std::size_t i) const { return view()[i]; }
  /// Value `i` to edit (must be < size()); unshares first.
  T& operator[](std::size_t i) { return edit()[i]; }
  /// Read-only iteration.
  const_iterator begin() const { return view().begin(); }
  /// Read-only iteration.
  const_iterator end() const { return view().end(); }
  /// Editing iteration; unshares first.
  iterator begin() { return edit().begin(); }
  /// Editing iteration; unshares first.
  iterator end() { return edit().end(); }
  /// First and last values (the vector must not be empty).
  const T& front() const { return view().front(); }
  const T& back() const { return view().back(); }
  T& front() { return edit().front(); }
  T& back() { return edit().back(); }

  /// Appends a value.
  void push_back(T value) { edit().push_back(std::move(value)); }
  /// Appends a value built from `args`.
  template <class... A>
  T& emplace_back(A&&... args) {
    return edit().emplace_back(std::forward<A>(args)...);
  }
  /// Grows (default values) or shrinks to `n` values.
  void resize(std::size_t n) { edit().resize(n); }
  /// Removes every value.
  void clear() { data_.reset(); }

  /// Equal values.
  friend bool operator==(const CowVector& a, const CowVector& b) { return a.view() == b.view(); }

 private:
  static const std::vector<T>& none() {
    static const std::vector<T> none;
    return none;
  }
  std::shared_ptr<std::vector<T>> data_;
};

}  // namespace qf
