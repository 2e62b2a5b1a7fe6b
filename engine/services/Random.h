#pragma once
// Random: the game's one process-wide pseudo-random generator.
//
// Levels are built from seeds: the generator is reseeded with a number derived from the level
// and then drawn from, so the same level comes out identical on every run, machine and build.
// That only holds if every step below is fixed, so all of them are ours and written out here
// (std::uniform_*_distribution is not used: its results differ between standard libraries).
//
// Algorithm: pcg32 (PCG-XSH-RR, 64-bit state, 32-bit output) from libpcg-cpp, on its default
// stream (increment 1442695040888963407).
//
// Seeding: initState(seed) sets the state from the seed alone. The signed seed is taken as its
// 32-bit pattern, zero-extended to 64 bits (seed -1 -> 0x00000000FFFFFFFF), and handed to
// pcg32's seeding (state = (s + increment) * multiplier + increment, one step). Nothing of the
// earlier state survives. Before the first initState the generator is as after initState(0).
//
// Every draw below takes exactly one 32-bit output r of the generator, never more or fewer, so
// reseed-then-draw always lands in the same place.
//
// Int draw, range(min, max) with min < max:
//     width = max - min                              (as a 64-bit value, 1 to 2^32 - 1)
//     result = min + ((r * width) >> 32)             (64-bit product)
// so min <= result < max, and a range of width one always gives min. Multiply-shift keeps the
// draw to a single output; its bias is at most width / 2^32, far below anything a level shows.
// With max <= min (nothing in the game asks for it) the result is min, and one output is still
// consumed so that the sequence stays in step.
//
// Float draw, range(min, max):
//     u = r / (2^32 - 1)                             (double, 0 and 1 included)
//     result = float(min + (max - min) * u)          (in double), kept within [min, max]
// so r = 0 gives min and r = 2^32 - 1 gives max: both ends are reachable. With max < min the
// same formula runs from min down to max.
//
// The game runs on one thread; the generator is not meant to be shared across threads.

#include <cstdint>

namespace qf {

class Random {
 public:
  /// Only static functions: the generator is the process's one shared state.
  Random() = delete;

  /// Replaces the whole state with one that depends on `seed` alone.
  static void initState(std::int32_t seed);
  /// An integer in [min, max); min when max <= min. Consumes one output.
  static std::int32_t range(std::int32_t min, std::int32_t max);
  /// A float in [min, max], both ends included (see above for max < min). Consumes one output.
  static float range(float min, float max);
  /// The next raw 32-bit output (for tests and tools).
  static std::uint32_t nextUInt32();

  /// The int mapping on its own: the result of range(min, max) for raw output `r`.
  [[nodiscard]] static std::int32_t mapInt(std::uint32_t r, std::int32_t min, std::int32_t max);
  /// The float mapping on its own: the result of range(min, max) for raw output `r`.
  [[nodiscard]] static float mapFloat(std::uint32_t r, float min, float max);
};

}  // namespace qf
