#pragma once
// Result<T>: a value or an error message. Loading and parsing return one instead of a half-built
// object; the caller decides whether an error is fatal.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "engine/core/Assert.h"

namespace qf {

/// Error text of a failed operation ("file /json/pointer: what was expected").
struct Error {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : data_(std::move(value)) {}   // NOLINT(google-explicit-constructor)
  Result(Error error) : data_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }
  /// The value; asking a failed result for it is a bug.
  T& value() {
    QF_ASSERT(ok(), "value() of a failed Result");
    return std::get<0>(data_);
  }
  const T& value() const {
    QF_ASSERT(ok(), "value() of a failed Result");
    return std::get<0>(data_);
  }
  T* operator->() { return &value(); }
  /// The error message; asking a successful result for it is a bug.
  [[nodiscard]] const std::string& error() const {
    QF_ASSERT(!ok(), "error() of a successful Result");
    return std::get<1>(data_).message;
  }

 private:
  std::variant<T, Error> data_;
};

/// Success or an error message.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error.message)) {}  // NOLINT(google-explicit-constructor)
  [[nodiscard]] bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  [[nodiscard]] const std::string& error() const {
    QF_ASSERT(!ok(), "error() of a successful Status");
    return *error_;
  }

 private:
  std::optional<std::string> error_;
};

}  // namespace qf
