#include "game/generation/LevelWorld.h"

#include "engine/core/Schema.h"

namespace qf::test {

// Edit mode is private to GameManager: the game's code never changes it, a scene file may. Tests
// set it the way a scene file does, through the reflected field.
void setEditMode(GameManager& gm, bool on) {
  const TypeInfo* type = TypeRegistry::global().find<GameManager>();
  const FieldInfo* field = type ? type->schema.field("isEditMod") : nullptr;
  if (!field) throw std::runtime_error("GameManager has no isEditMod field");
  *static_cast<bool*>(field->in(static_cast<Component*>(&gm))) = on;
}

}  // namespace qf::test
