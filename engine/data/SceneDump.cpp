/*
 * Turns a live scene into a JSON document and can write that document to disk. Control starts at
 * the scene's root objects and goes down through children, then components, then reflected fields,
 * where one recursive function picks a JSON form by field kind. References to objects and
 * components come out as name paths rather than ids, and those that can't be expressed become
 * null. The walk changes nothing in the scene; the scene and the optional library are held by
 * reference and pointer for its whole length, so both must outlive it.
 */
#include "engine/data/SceneDump.h"

#include <cxxabi.h>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ResourceKinds.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/WholeFile.h"
#include "engine/data/TemplateLibrary.h"

namespace qf {
namespace {

class Dumper {
 public:
  Dumper(const Scene& scene, const TemplateLibrary* library) : scene_(scene), library_(library) {}

  // Recurses depth first. Components and children already marked as being destroyed are left out,
  // each child with its whole subtree, while both arrays are still written when empty.
  Json object(const GameObject& o) const {
    Json j;
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["layer"] = o.layer();
    j["active"] = o.activeSelf();
    const Transform& t = o.transform();
    // Quaternion parts are read by name to fix the order x, y, z, w, since glm's memory layout for
    // them depends on its configuration.
    const glm::quat& q = t.localRotation();
    j["transform"] = Json{{"position", vec(&t.localPosition().x, 3)},
                          {"rotation", Json::array({jsonFloat(q.x), jsonFloat(q.y), jsonFloat(q.z), jsonFloat(q.w)})},
                          {"scale", vec(&t.localScale().x, 3)}};
    Json comps = Json::array();
    for (const auto& c : o.components()) {
      if (c->isDestroying()) continue;
      comps.push_back(component(*c));
    }
    j["components"] = std::move(comps);
    Json kids = Json::array();
    for (const GameObject& child : o.children())
      if (!child.isDestroying()) kids.push_back(object(child));
    j["children"] = std::move(kids);
    return j;
  }

 private:
  // Reads `n` consecutive floats, so `v` must point at the first member of a tightly packed
  // vector.
  static Json vec(const float* v, int n) {
    Json a = Json::array();
    for (int i = 0; i < n; ++i) a.push_back(jsonFloat(v[i]));
    return a;
  }

  Json component(const Component& c) const {
    Json j;
    const TypeInfo* info = TypeRegistry::global().find(std::type_index(typeid(c)));
    if (!info) {
      // Not loadable, but a dump should still show what is there.
      int status = 0;
      // With a null buffer, __cxa_demangle allocates the result using malloc, hence the free
      // below; on failure it returns null, which free accepts, and the raw name is used instead.
      char* raw = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
      j["type"] = std::string("unregistered ") + (status == 0 && raw ? raw : typeid(c).name());
      std::free(raw);
      return j;
    }
    j["type"] = info->name;
    // Starts as an object so that a type with no fields gives {} rather than null.
    Json fields = Json::object();
    for (const FieldInfo& f : info->schema.fields) fields[f.name] = value(f.type, f.in(static_cast<const void*>(&c)));
    j["fields"] = std::move(fields);
    return j;
  }

  // Collects names from the object up to its root, then joins them in reverse: Wheel under Car is
  // gathered as Wheel, Car and returned as "Car/Wheel". An object of another scene is looked up in
  // the library instead; an empty result means no path, which ref() turns into null.
  std::string pathOf(const GameObject& o) const {
    if (&o.scene() != &scene_) return library_ ? library_->referenceTo(o) : std::string();
    std::vector<const GameObject*> chain;
    for (const GameObject* p = &o; p; p = p->parent()) chain.push_back(p);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) out += (out.empty() ? "" : "/") + (*it)->name();
    return out;
  }

  // An id that no longer resolves, or resolves to the wrong class, gives null. An object is
  // written as its path, a component as path#Type.
  Json ref(const FieldType& t, ObjectId id) const {
    Object* target = Object::resolve(id);
    if (!target) return nullptr;
    if (t.kind == FieldKind::ObjectRef) {
      auto* o = dynamic_cast<GameObject*>(target);
      std::string path = o ? pathOf(*o) : std::string();
      return path.empty() ? Json(nullptr) : Json(path);
    }
    auto* c = dynamic_cast<Component*>(target);
    // Must come before the gameObject() call below, which needs an attached component.
    if (!c || !c->attached()) return nullptr;
    std::string path = pathOf(c->gameObject());
    const std::string_view type = c->typeName();
    if (path.empty() || type.empty()) return nullptr;
    return path + "#" + std::string(type);
  }

  // `v` is the address of the field itself and must match the kind in `t`, because the casts are
  // unchecked. Structs and arrays recurse with the address of each member or element.
  Json value(const FieldType& t, const void* v) const {
    switch (t.kind) {
      case FieldKind::Bool: return *static_cast<const bool*>(v);
      case FieldKind::Int: return *static_cast<const int*>(v);
      case FieldKind::Float: return jsonFloat(*static_cast<const float*>(v));
      case FieldKind::String: return *static_cast<const std::string*>(v);
      case FieldKind::Vec2: return vec(&static_cast<const glm::vec2*>(v)->x, 2);
      case FieldKind::Vec3: return vec(&static_cast<const glm::vec3*>(v)->x, 3);
      case FieldKind::Vec4: return vec(&static_cast<const glm::vec4*>(v)->x, 4);
      case FieldKind::Quat: {
        const auto& q = *static_cast<const glm::quat*>(v);
        return Json::array({jsonFloat(q.x), jsonFloat(q.y), jsonFloat(q.z), jsonFloat(q.w)});
      }
      case FieldKind::Color: {
        const auto& c = *static_cast<const Color*>(v);
        return Json::array({jsonFloat(c.r), jsonFloat(c.g), jsonFloat(c.b), jsonFloat(c.a)});
      }
      case FieldKind::Enum: {
        const int i = t.enumGet(v);
        // An index with no name falls through to the plain number: with three names, 2 gives the
        // last name and 3 is written as 3.
        if (i >= 0 && static_cast<std::size_t>(i) < t.enumNames.size()) return std::string(t.enumNames[static_cast<std::size_t>(i)]);
        return i;
      }
      case FieldKind::ObjectRef:
      case FieldKind::ComponentRef:
        return ref(t, t.refGet(v));
      case FieldKind::Resource: {
        const ResourceKind* kind = ResourceKinds::global().find(t.resourceKind);
        if (!kind) return nullptr;
        std::string name = kind->nameOf(v);
        if (name.empty()) return nullptr;
        return std::string(t.resourceKind) + ":" + name;
      }
      case FieldKind::Struct: {
        Json j = Json::object();
        for (const FieldInfo& f : t.structDesc->fields) j[f.name] = value(f.type, f.in(v));
        return j;
      }
      case FieldKind::Array: {
        Json a = Json::array();
        void* mut = const_cast<void*>(v);  // arrayAt has no const form; nothing is written
        const std::size_t n = t.arraySize(v);
        for (std::size_t i = 0; i < n; ++i) a.push_back(value(*t.element, t.arrayAt(mut, i)));
        return a;
      }
    }
    return nullptr;
  }

  const Scene& scene_;
  const TemplateLibrary* library_;
};

}  // namespace

// Null root entries are skipped as well as those being destroyed.
Json dumpScene(const Scene& scene, const TemplateLibrary* library) {
  Dumper d(scene, library);
  Json objects = Json::array();
  for (const auto& o : scene.rootObjects())
    if (o && !o->isDestroying()) objects.push_back(d.object(*o));
  return Json{{"objects", std::move(objects)}};
}

// Builds the whole text in memory, indented by two spaces, before writing; the returned Status is
// that of the write.
Status writeSceneDump(const Scene& scene, const TemplateLibrary* library, const std::filesystem::path& file) {
  return writeWholeFile(file, dumpScene(scene, library).dump(2) + '\n');
}

}  // namespace qf
