#pragma once
// StdCompat: the three C++20 library pieces the engine uses that an older standard library lacks,
// filled in here and nowhere else. Everything is switched on by the library's own feature macros,
// so with a complete library (libstdc++ 12 on the desktop) this header only includes <coroutine>,
// <bit> and <charconv> and forwards to them.
//
// Met today with emscripten 3.1.6, whose libc++ 13 has no <coroutine> in C++20 mode, deletes the
// floating-point std::to_chars / std::from_chars, and has no std::bit_cast:
//   - coroutines: std::coroutine_traits, std::coroutine_handle, std::suspend_always and
//     std::suspend_never on clang's __builtin_coro_* (the compiler looks them up in std, so they
//     must live there). noop_coroutine is not provided: the engine does not use it.
//   - qf::bitCast: std::bit_cast, or clang's __builtin_bit_cast.
//   - qf::toChars / qf::fromChars for float and double: std::to_chars / std::from_chars, or a
//     fallback on snprintf / strtod that gives the same text (shortest round trip, fixed or
//     scientific, whichever is shorter, fixed on a tie) and the same parsing rules (no leading
//     whitespace or '+', no hex prefix).

#include <bit>
#include <charconv>
#include <cstddef>
#include <system_error>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#define QF_OWN_COROUTINE_HANDLE 1
namespace std {

template <class R, class = void>
struct __qf_coroutine_promise {};
template <class R>
struct __qf_coroutine_promise<R, void_t<typename R::promise_type>> {
  using promise_type = typename R::promise_type;
};
template <class R, class... Args>
struct coroutine_traits : __qf_coroutine_promise<R> {};

template <class Promise = void>
struct coroutine_handle;

template <>
struct coroutine_handle<void> {
  constexpr coroutine_handle() noexcept = default;
  constexpr coroutine_handle(nullptr_t) noexcept {}
  static coroutine_handle from_address(void* address) noexcept {
    coroutine_handle h;
    h.frame_ = address;
    return h;
  }
  constexpr void* address() const noexcept { return frame_; }
  constexpr explicit operator bool() const noexcept { return frame_ != nullptr; }
  bool done() const { return __builtin_coro_done(frame_); }
  void operator()() const { resume(); }
  void resume() const { __builtin_coro_resume(frame_); }
  void destroy() const { __builtin_coro_destroy(frame_); }
  friend constexpr bool operator==(coroutine_handle a, coroutine_handle b) noexcept { return a.frame_ == b.frame_; }

 protected:
  void* frame_ = nullptr;
};

template <class Promise>
struct coroutine_handle : coroutine_handle<void> {
  constexpr coroutine_handle() noexcept = default;
  constexpr coroutine_handle(nullptr_t) noexcept {}
  static coroutine_handle from_promise(Promise& p) noexcept {
    coroutine_handle h;
    h.frame_ = __builtin_coro_promise(&p, alignof(Promise), true);
    return h;
  }
  static coroutine_handle from_address(void* address) noexcept {
    coroutine_handle h;
    h.frame_ = address;
    return h;
  }
  Promise& promise() const { return *static_cast<Promise*>(__builtin_coro_promise(frame_, alignof(Promise), false)); }
};

struct suspend_always {
  constexpr bool await_ready() const noexcept { return false; }
  constexpr void await_suspend(coroutine_handle<>) const noexcept {}
  constexpr void await_resume() const noexcept {}
};
struct suspend_never {
  constexpr bool await_ready() const noexcept { return true; }
  constexpr void await_suspend(coroutine_handle<>) const noexcept {}
  constexpr void await_resume() const noexcept {}
};

}  // namespace std
#endif

namespace qf {

/// std::bit_cast: the bits of `from` read as a `To` of the same size.
template <class To, class From>
constexpr To bitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

/// std::to_chars(first, last, value): the shortest text that reads back as `value`.
std::to_chars_result toChars(char* first, char* last, float value);
/// std::from_chars(first, last, value) in the general format.
std::from_chars_result fromChars(const char* first, const char* last, float& value);
/// As above, for double.
std::from_chars_result fromChars(const char* first, const char* last, double& value);

/// The fallback of toChars, built on every platform so that tests can hold it against the
/// standard library's where both exist.
std::to_chars_result shortestFloatChars(char* first, char* last, float value);
/// The fallback of fromChars.
std::from_chars_result parseFloatChars(const char* first, const char* last, float& value);
/// The fallback of fromChars for double.
std::from_chars_result parseFloatChars(const char* first, const char* last, double& value);

}  // namespace qf
