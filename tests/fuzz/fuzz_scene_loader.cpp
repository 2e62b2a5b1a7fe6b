// Fuzz target: a scene file as the loader reads it (parse, check, resolve, create). Any input
// must give either a scene or an error, never a crash, a hang or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/anim/AnimTypes.h"
#include "engine/core/Scene.h"
#include "engine/data/JsonFile.h"
#include "engine/data/ObjectPlan.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UiTypes.h"
#include "game/Register.h"
#include "game/prototypes/RegisterPrototypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    qf::registerPhysicsTypes(qf::TypeRegistry::global());
    qf::registerRenderTypes();
    qf::registerAnimTypes();
    qf::registerUiTypes();
    registerGameTypes();
    registerPrototypeTypes();
    return true;
  }();
  (void)registered;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qf::Result<qf::Json> doc = qf::parseJsonText(text, "fuzz.json");
  if (!doc) return 0;
  qf::ObjectPlan plan;
  if (!plan.addScene(doc.value(), "fuzz.json") || !plan.resolve()) return 0;
  qf::Scene scene("fuzz");  // dormant: objects are made, nothing runs
  (void)plan.create(scene);
  return 0;
}
