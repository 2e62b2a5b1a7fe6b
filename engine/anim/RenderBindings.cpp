/*
 * Lets colour curves reach a mesh renderer's material colour through a pair of functions.
 */
#include "engine/anim/RenderBindings.h"

#include "engine/anim/AnimBindings.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace qf {

void registerRenderAnimBindings() {
  AnimBindings::global().addColor(
      "MeshRenderer", ColorBinding{
                          .get = [](Component& c) {
                            // Reading goes through the shared material, so it needs no copy;
                            // without one, the default colour is returned.
                            const Material* m = static_cast<MeshRenderer&>(c).sharedMaterial();
                            return m ? m->color : Color{};
                          },
                          .set = [](Component& c, const Color& color) { static_cast<MeshRenderer&>(c).material().color = color; },
                      });
}

}  // namespace qf
