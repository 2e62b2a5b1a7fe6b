#pragma once
// InkListener: what the ink gauge reports to the game. The gauge only measures the ink; the one
// that listens (the level's game control) owns the painter's size level and acts on it.

class InkListener {
 public:
  virtual ~InkListener() = default;
  /// The painter's size level as the game holds it now.
  [[nodiscard]] virtual int inkSizeLevel() const = 0;
  /// The gauge maps the ink to this size level (every frame, and 6 when the gauge starts).
  virtual void setInkSizeLevel(int level) = 0;
  /// The size level went up (`isMore`) or down since the last frame, or ink was added by a
  /// bonus (`isCount`: the growth also scores).
  virtual void inkSizeChanged(bool isMore, bool isCount) = 0;
  /// The ink fell below zero: the level is lost.
  virtual void inkRanOut() = 0;
};
