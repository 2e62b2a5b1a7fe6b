#include "engine/render/RenderTypes.h"

#include <fmt/format.h>

#include "engine/core/ResourceKinds.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"

namespace qf {
namespace {

// A kind whose values are shared resources looked up by name (`find` gives null for an unknown
// name; `known` lists the names an error suggests) and written back by their own name.
template <class Ptr, class Find>
ResourceKind libraryKind(std::string kind, std::string_view known, Find find) {
  return ResourceKind{
      .name = kind,
      .assign = [kind, known = std::string(known), find](void* field, std::string_view name) -> Status {
        Ptr found = find(name);
        if (!found) return Error{fmt::format("no {} \"{}\"{}", kind, name, known)};
        *static_cast<Ptr*>(field) = std::move(found);
        return {};
      },
      .nameOf = [](const void* field) -> std::string {
        const Ptr& p = *static_cast<const Ptr*>(field);
        return p ? p->name : std::string();
      }};
}

}  // namespace

void registerRenderTypes() {
  TypeRegistry& types = TypeRegistry::global();
  types.add<MeshRenderer>("MeshRenderer");
  types.add<SpriteRenderer>("SpriteRenderer");
  types.add<TextMesh>("TextMesh");
  types.add<ParticleEmitter>("ParticleEmitter");
  types.add<Camera>("Camera");

  ResourceKinds& kinds = ResourceKinds::global();
  kinds.add(libraryKind<MaterialPtr>("material", " in the material library", [](std::string_view name) -> MaterialPtr {
    // A dump names a renderer's own copy "<name> (Instance)": loading it back gives that
    // renderer a fresh copy of the library's material.
    constexpr std::string_view kInstance = " (Instance)";
    const bool instance = name.size() > kInstance.size() && name.ends_with(kInstance);
    MaterialPtr m = MaterialLibrary::global().find(instance ? name.substr(0, name.size() - kInstance.size()) : name);
    return m && instance ? m->makeInstance() : m;
  }));
  kinds.add(libraryKind<MeshPtr>("mesh", " (meshes: cube, cylinder, sphere, capsule, quad, disc, gem)",
                                 [](std::string_view name) { return MeshLibrary::global().find(name); }));
  kinds.add(libraryKind<TexturePtr>("texture", " (textures: softDisc, roundedSquare, sparkle, stripes)",
                                    [](std::string_view name) { return TextureLibrary::global().find(name); }));
}

}  // namespace qf
