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

void registerRenderTypes() {
  TypeRegistry& types = TypeRegistry::global();
  types.add<MeshRenderer>("MeshRenderer");
  types.add<SpriteRenderer>("SpriteRenderer");
  types.add<TextMesh>("TextMesh");
  types.add<ParticleEmitter>("ParticleEmitter");
  types.add<Camera>("Camera");

  ResourceKinds& kinds = ResourceKinds::global();
  kinds.add({"material",
             [](void* field, std::string_view name) -> Status {
               // A dump names a renderer's own copy "<name> (Instance)": loading it back gives
               // that renderer a fresh copy of the library's material.
               constexpr std::string_view kInstance = " (Instance)";
               const bool instance = name.size() > kInstance.size() && name.ends_with(kInstance);
               const std::string_view base = instance ? name.substr(0, name.size() - kInstance.size()) : name;
               MaterialPtr m = MaterialLibrary::global().find(base);
               if (!m) return Error{fmt::format("no material \"{}\" in the material library", base)};
               *static_cast<MaterialPtr*>(field) = instance ? m->makeInstance() : std::move(m);
               return {};
             },
             [](const void* field) -> std::string {
               const MaterialPtr& m = *static_cast<const MaterialPtr*>(field);
               return m ? m->name : std::string();
             }});
  kinds.add({"mesh",
             [](void* field, std::string_view name) -> Status {
               MeshPtr m = MeshLibrary::global().find(name);
               if (!m) return Error{fmt::format("no mesh \"{}\" (meshes: cube, cylinder, sphere, capsule, quad, disc, gem)", name)};
               *static_cast<MeshPtr*>(field) = std::move(m);
               return {};
             },
             [](const void* field) -> std::string {
               const MeshPtr& m = *static_cast<const MeshPtr*>(field);
               return m ? m->name : std::string();
             }});
  kinds.add({"texture",
             [](void* field, std::string_view name) -> Status {
               TexturePtr t = TextureLibrary::global().find(name);
               if (!t) return Error{fmt::format("no texture \"{}\" (textures: softDisc, roundedSquare, sparkle)", name)};
               *static_cast<TexturePtr*>(field) = std::move(t);
               return {};
             },
             [](const void* field) -> std::string {
               const TexturePtr& t = *static_cast<const TexturePtr*>(field);
               return t ? t->name : std::string();
             }});
}

}  // namespace qf
