#pragma once
// Helper: the two numberings of a cell of the tile grid.
//
// A tile knows its cell two ways: column-major (`id`, flat = x * height + y, unique within one
// group of rows because height is the row count while that group is built) and row-major
// (`idH`, flat = y * width + x, unique over the whole track; the index of the placement lists).
// Divisions truncate toward zero, so a negative flat index maps to a negative coordinate.
// Products are computed wrapping in 32 bits, so no input is undefined behaviour.

#include <cstdint>

#include <glm/vec2.hpp>

class Helper {
 public:
  Helper() = delete;

  /// Column-major flat index: cellIndex.x * height + cellIndex.y. `height` must be positive.
  static std::int32_t GetFlatIndexWithCoords(glm::ivec2 cellIndex, std::int32_t height);
  /// Inverse of GetFlatIndexWithCoords: x = flatIndex / height (toward zero), y = the rest.
  /// `height` must be positive (asserts on 0).
  static glm::ivec2 GetCoordsWithFlatIndex(std::int32_t flatIndex, std::int32_t height);
  /// Row-major flat index: cellIndex.y * width + cellIndex.x. `width` must be positive.
  static std::int32_t GetFlatIndexWithCoordsOther(glm::ivec2 cellIndex, std::int32_t width);
  /// Inverse of GetFlatIndexWithCoordsOther: y = flatIndex / width (toward zero), x = the rest.
  /// `width` must be positive (asserts on 0).
  static glm::ivec2 GetCoordsWithFlatIndexOther(std::int32_t flatIndex, std::int32_t width);
};
