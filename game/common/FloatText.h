#pragma once
// A float as the game shows it: the shortest text that reads back the same value, with no
// trailing ".0" (800 shows "800", 17.5 shows "17.5").

#include <string>

#include "engine/core/StdCompat.h"

inline std::string floatText(float v) {
  char buffer[32];
  const auto result = qf::toChars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}
