#pragma once
// What a stored setting is: its key, its kind, the value a missing or bad entry reads as, and the
// range of values that make sense for it. The game declares one of these per key; the settings
// store reads and writes every key by the same rule (SettingsStore::get and set).

#include <cstdint>
#include <limits>
#include <string_view>

namespace qf {

/// A whole-number setting.
struct IntSetting {
  std::string_view key;
  /// What a missing entry, or one that is not a whole number of 32 bits, reads as.
  std::int32_t fallback = 0;
  /// Values below `min` or above `max` read (and are written) as the nearest bound.
  std::int32_t min = std::numeric_limits<std::int32_t>::min();
  std::int32_t max = std::numeric_limits<std::int32_t>::max();
};

/// A number setting (32-bit float).
struct FloatSetting {
  std::string_view key;
  /// What a missing entry, or one that is not a finite number, reads as.
  float fallback = 0.0f;
  /// Values outside [min, max] read (and are written) as the nearest bound.
  float min = std::numeric_limits<float>::lowest();
  float max = std::numeric_limits<float>::max();
};

/// A text setting.
struct TextSetting {
  std::string_view key;
  /// What a missing entry, or one that is not text, reads as.
  std::string_view fallback = {};
};

}  // namespace qf
