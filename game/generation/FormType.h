#pragma once
// FormType: one stamp pattern of the placement lists (a gate form or a pink form).
//
// Cells are offsets from the form's origin cell, offset = row * 9 + column (9 columns across the
// track), in ascending order so that stamping can stop at the first cell past the limit. The
// origin is the form's first row and leftmost column.

#include <utility>
#include <vector>

struct FormType {
  /// A TypeForm value (PlaqueGenerator::TypeForm); every form is Type1; generation ignores it.
  int type;
  /// The form's cells as ascending offsets row * 9 + column from its origin.
  std::vector<int> listPositionX;
  /// Always false; generation ignores it.
  bool isComplicate;
  /// Form height used for spacing: the cursor advances sizeY + 1 rows after a gate form and
  /// sizeY + 2 rows after a pink form.
  int sizeY;
  /// Width reserved for the form when its column shift is drawn.
  int decalX;

  /// Takes the five fields in their declared order.
  FormType(int type, std::vector<int> listPositionX, bool isComplicate, int sizeY, int decalX)
      : type(type), listPositionX(std::move(listPositionX)), isComplicate(isComplicate), sizeY(sizeY), decalX(decalX) {}
};
