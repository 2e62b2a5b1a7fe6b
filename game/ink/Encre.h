#pragma once
// Encre: the painter's ink supply, a plain model owned by the IncreaseEncre gauge.
//
// The amount has no bounds: it can fall below 0 (the level is then lost, see IncreaseEncre) and
// rise above ENCRE_MAX (the painter then grows past its normal range).

#include <memory>

#include "engine/core/Ref.h"

namespace qf {
class Engine;
class GameObject;
}  // namespace qf

class Encre {
 public:
  /// The ink amount that fills the gauge; the normalized ink is the amount divided by it.
  static constexpr int ENCRE_MAX = 100;

  /// A supply of 50 ink. Tweened rises run on `engine`'s tweens and stop with `owner`.
  Encre(qf::Engine& engine, qf::Ref<qf::GameObject> owner) : engine_(&engine), owner_(owner) {}
  /// A copy has its own life: tweens started by the original never write into it.
  Encre(const Encre& other)
      : engine_(other.engine_), owner_(other.owner_), encreAmount(other.encreAmount),
        encreRegenAmount(other.encreRegenAmount) {}
  Encre& operator=(const Encre&) = delete;

  /// Takes `amount` ink at once (a negative amount adds).
  void decreaseMaluseEncre(float amount) { encreAmount -= amount; }
  /// Adds `amount` ink at once.
  void increaseMaluseEncre(float amount) { encreAmount += amount; }
  /// Raises the ink by `amount` over 0.1 s with the default easing (a value tween from the
  /// current amount); the amount follows the tween frame by frame. Without a tween system the
  /// amount is added at once. Does nothing once the owner object is gone.
  void IncreaseEncre(int amount);
  /// The ink divided by ENCRE_MAX (1 is a full gauge; no bounds).
  [[nodiscard]] float GetEncreNormalized() const { return encreAmount / ENCRE_MAX; }
  /// Kept for the designer's API; does nothing.
  void Update() {}

  /// The raw amount (for tests and tools).
  [[nodiscard]] float amount() const { return encreAmount; }

 private:
  qf::Engine* engine_;
  qf::Ref<qf::GameObject> owner_;
  float encreAmount = 50.0f;
  float encreRegenAmount = 5.0f;  // kept from the designer's model; nothing reads it
  // Running tweens write into this model only while it exists: the gauge component can be
  // destroyed on its own while its object, which owns the tweens, lives on.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};
