#pragma once
// BoxCollider: an axis-aligned box in the object's frame.

#include "engine/core/Schema.h"
#include "engine/physics/Collider.h"

namespace qf {

class BoxCollider final : public Collider {
 public:
  /// Edge lengths in local units (scaled with the object); each must be > 0.
  [[nodiscard]] const glm::vec3& size() const { return size_; }
  void setSize(const glm::vec3& size);

  /// The box in world units for an object of world scale `scale`.
  [[nodiscard]] ShapeDesc worldShape(const glm::vec3& scale) const override;

  /// Scene-file fields: center, size, isTrigger.
  static void describe(SchemaBuilder<BoxCollider>& s);

 private:
  glm::vec3 size_{1.0f};
};

}  // namespace qf
