#include "engine/data/ObjectPlan.h"

#include <cmath>
#include <cstdint>
#include <cxxabi.h>
#include <limits>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ResourceKinds.h"
#include "engine/data/JsonPath.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/SceneFormat.h"
#include "engine/data/TemplateLibrary.h"

namespace qf {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// One step from a value to a value inside it: a field (of the component, or of a struct), or an
// element of an array. A path of steps finds "the same field" again in another component of the
// type, which a raw pointer into the staged component cannot.
struct SlotStep {
  const FieldInfo* field = nullptr;  // set: go into this field
  const FieldType* array = nullptr;  // else: element `index` of a value of this array type
  std::size_t index = 0;
};
using SlotPath = std::vector<SlotStep>;

// The steps taken so far while reading nested values, kept on the stack: most values need no
// path, so one is only made (flatten) for the values that are recorded.
struct PathLink {
  const PathLink* up;
  SlotStep step;
};

SlotPath flatten(const PathLink* link) {
  SlotPath path;
  for (const PathLink* l = link; l; l = l->up) path.push_back(l->step);
  return SlotPath(path.rbegin(), path.rend());
}

// `component` is a Component* passed as void*, as schema field accessors expect.
void* reach(void* component, const SlotPath& path) {
  void* at = component;
  for (const SlotStep& s : path) at = s.field ? s.field->in(at) : s.array->arrayAt(at, s.index);
  return at;
}

// A resource named by the file. It is looked up again for every component made, because a
// lookup may hand out a fresh object (a renderer's own copy of a material) that must not be
// shared between two builds of the plan.
struct ResourceWrite {
  SlotPath path;
  const ResourceKind* kind = nullptr;
  std::string name;
};

struct PlannedComponent {
  const TypeInfo* type = nullptr;
  // Read from the file and kept unattached: every create() makes its components from it.
  std::unique_ptr<Component> staged;
  Component* raw = nullptr;
  // The component's fields the file gave, in file order; the others keep the new component's
  // own construction defaults.
  std::vector<const FieldInfo*> written;
  std::vector<ResourceWrite> resources;
};

struct PlannedObject {
  std::string name;
  std::string tag;
  int layer = 0;
  bool active = true;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  std::vector<PlannedComponent> components;
  std::vector<std::size_t> children;
  std::size_t parent = kNone;
  std::size_t firstComponent = 0;  // index of components[0] among all the plan's components
};

struct PlannedFile {
  std::string display;
  std::string templateName;  // empty for a scene file
  std::vector<PlannedObject> objects;
  std::vector<std::size_t> roots;
  std::size_t firstObject = 0;  // index of objects[0] among all the plan's objects
};

// A reference met in phase one, resolved once every file is read.
struct NotedRef {
  std::size_t file;
  std::size_t object;
  std::size_t component;  // index in the object's components
  const FieldType* type;
  SlotPath path;  // the field, from the component
  std::string text;
  std::string pointer;
};

// A reference to an object or component of the plan: its target exists only once create() made
// it, and each create() makes a new one.
struct PlanLink {
  const FieldType* type;
  std::size_t from;     // the referring component, among all the plan's components
  SlotPath path;        // the field, from that component
  std::size_t target;   // among all the plan's objects, or components when `toComponent`
  bool toComponent;
};

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string typeLabel(const std::type_index& t) {
  if (const TypeInfo* info = TypeRegistry::global().find(t)) return info->name;
  int status = 0;
  char* raw = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && raw ? raw : t.name();
  std::free(raw);
  if (name.starts_with("qf::")) name.erase(0, 4);
  return name;
}

std::string jsonKind(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "true/false";
    case Json::value_t::string: return "text";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a number";
  }
}

std::string expected(std::string_view what, const Json& got) { return "expected " + std::string(what) + ", got " + jsonKind(got); }

}  // namespace

struct ObjectPlan::Impl {
  const TemplateLibrary* library = nullptr;
  std::vector<PlannedFile> files;
  std::vector<NotedRef> refs;
  std::vector<PlanLink> links;
  std::size_t objectCount = 0;     // over all files, set by resolve()
  std::size_t componentCount = 0;  // over all files, set by resolve()
  bool resolved = false;
  bool ready = false;  // resolve() succeeded

  // ---- phase one: structure and values ---------------------------------------------------

  struct Reader {
    Impl& plan;
    std::size_t fileIndex;
    // The component whose fields are being read (set by readComponent).
    std::size_t object = kNone;
    std::size_t componentIndex = kNone;
    PlannedComponent* component = nullptr;

    PlannedFile& file() { return plan.files[fileIndex]; }
    Status fail(const JsonPath& at, std::string_view what) { return contentError(file().display, at.str(), what); }

    // A number into a float: one beyond the float range (1e300) would become infinity and
    // put the object nowhere, so it is an error like any other bad value.
    Status readFloat(const Json& v, const JsonPath& ptr, float& out) {
      const double d = v.get<double>();
      if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
        return fail(ptr, "expected a number from -3.4e38 to 3.4e38, got " + v.dump());
      out = static_cast<float>(d);
      return {};
    }

    Status readNumbers(const Json& v, const JsonPath& ptr, std::size_t n, float* out, std::string_view what) {
      if (!v.is_array() || v.size() != n) return fail(ptr, expected(what, v));
      for (std::size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return fail(JsonPath(ptr, i), expected("a number", v[i]));
        if (Status s = readFloat(v[i], JsonPath(ptr, i), out[i]); !s) return s;
      }
      return {};
    }

    Status readRotation(const Json& v, const JsonPath& ptr, glm::quat& out) {
      if (v.is_array() && v.size() == 3) {
        float e[3];
        if (Status s = readNumbers(v, ptr, 3, e, ""); !s) return s;
        out = sceneformat::eulerDegreesToQuat(glm::vec3(e[0], e[1], e[2]));
        return {};
      }
      float q[4];
      if (Status s = readNumbers(v, ptr, 4, q, "[x, y, z] euler degrees or an [x, y, z, w] quaternion"); !s) return s;
      out = glm::quat(q[3], q[0], q[1], q[2]);
      if (!(glm::length(out) > 1e-6f)) return fail(ptr, "a rotation quaternion cannot be zero");
      return {};
    }

    Status readColor(const Json& v, const JsonPath& ptr, Color& out) {
      if (v.is_string()) {
        if (auto c = sceneformat::parseHexColor(v.get_ref<const std::string&>())) {
          out = *c;
          return {};
        }
        return fail(ptr, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + inQuotes(v.get_ref<const std::string&>()));
      }
      float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      if (v.is_array() && v.size() == 3) {
        if (Status s = readNumbers(v, ptr, 3, c, ""); !s) return s;
      } else if (Status s = readNumbers(v, ptr, 4, c, "a colour [r, g, b, a] from 0 to 1 or \"#RRGGBBAA\""); !s) {
        return s;
      }
      out = Color{c[0], c[1], c[2], c[3]};
      return {};
    }

    // `at` is the path from the component to `slot`.
    Status readValue(const FieldType& t, void* slot, const Json& v, const JsonPath& ptr, const PathLink* at) {
      switch (t.kind) {
        case FieldKind::Bool:
          if (!v.is_boolean()) return fail(ptr, expected("true or false", v));
          *static_cast<bool*>(slot) = v.get<bool>();
          return {};
        case FieldKind::Int: {
          if (!v.is_number_integer()) return fail(ptr, expected("an integer", v));
          const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                                   : v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                         v.get<std::int64_t>() <= std::numeric_limits<int>::max();
          if (!fits) return fail(ptr, "expected a 32-bit integer, got " + v.dump());
          *static_cast<int*>(slot) = static_cast<int>(v.get<std::int64_t>());
          return {};
        }
        case FieldKind::Float:
          if (!v.is_number()) return fail(ptr, expected("a number", v));
          return readFloat(v, ptr, *static_cast<float*>(slot));
        case FieldKind::String:
          if (!v.is_string()) return fail(ptr, expected("text", v));
          *static_cast<std::string*>(slot) = v.get<std::string>();
          return {};
        case FieldKind::Vec2:
          return readNumbers(v, ptr, 2, &static_cast<glm::vec2*>(slot)->x, "an array of 2 numbers");
        case FieldKind::Vec3:
          return readNumbers(v, ptr, 3, &static_cast<glm::vec3*>(slot)->x, "an array of 3 numbers");
        case FieldKind::Vec4:
          return readNumbers(v, ptr, 4, &static_cast<glm::vec4*>(slot)->x, "an array of 4 numbers");
        case FieldKind::Quat:
          return readRotation(v, ptr, *static_cast<glm::quat*>(slot));
        case FieldKind::Color:
          return readColor(v, ptr, *static_cast<Color*>(slot));
        case FieldKind::Enum: {
          std::string choices;
          for (std::string_view n : t.enumNames) choices += (choices.empty() ? "" : ", ") + std::string(n);
          if (!v.is_string()) return fail(ptr, expected("one of " + choices, v));
          const auto& s = v.get_ref<const std::string&>();
          for (std::size_t i = 0; i < t.enumNames.size(); ++i) {
            if (t.enumNames[i] == s) {
              t.enumSet(slot, static_cast<int>(i));
              return {};
            }
          }
          return fail(ptr, "unknown value " + inQuotes(s) + ", expected one of " + choices);
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
          if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
            t.refSet(slot, ObjectId{});
            return {};
          }
          if (!v.is_string()) {
            return fail(ptr, expected(t.kind == FieldKind::ObjectRef ? "a path to an object or null"
                                                                     : "a path to an object with its component (\"Path#Type\") or null",
                                      v));
          }
          plan.refs.push_back({fileIndex, object, componentIndex, &t, flatten(at), v.get<std::string>(), ptr.str()});
          return {};
        case FieldKind::Resource: {
          const std::string want = std::string(t.resourceKind) + ":NAME";
          if (v.is_null()) return {};
          if (!v.is_string()) return fail(ptr, expected(inQuotes(want), v));
          const auto& s = v.get_ref<const std::string&>();
          const auto colon = s.find(':');
          if (colon == std::string::npos || std::string_view(s).substr(0, colon) != t.resourceKind)
            return fail(ptr, "expected " + inQuotes(want) + ", got " + inQuotes(s));
          const ResourceKind* kind = ResourceKinds::global().find(t.resourceKind);
          if (!kind) return fail(ptr, "no resources of kind " + inQuotes(t.resourceKind) + " are known to this program");
          if (Status st = kind->assign(slot, std::string_view(s).substr(colon + 1)); !st) return fail(ptr, st.error());
          component->resources.push_back({flatten(at), kind, s.substr(colon + 1)});
          return {};
        }
        case FieldKind::Struct: {
          if (!v.is_object()) return fail(ptr, expected("an object of fields", v));
          for (const auto& [key, value] : v.items()) {
            const FieldInfo* f = nullptr;
            for (const FieldInfo& sf : t.structDesc->fields)
              if (sf.name == key) f = &sf;
            const JsonPath fieldPtr(ptr, key);
            if (!f) return fail(fieldPtr, "unknown field " + inQuotes(key));
            const PathLink into{at, {f, nullptr, 0}};
            if (Status s = readValue(f->type, f->in(slot), value, fieldPtr, &into); !s) return s;
          }
          return {};
        }
        case FieldKind::Array: {
          if (!v.is_array()) return fail(ptr, expected("an array", v));
          // Sized once, then every element is read in place.
          t.arrayResize(slot, v.size());
          for (std::size_t i = 0; i < v.size(); ++i) {
            const PathLink element{at, {nullptr, &t, i}};
            if (Status s = readValue(*t.element, t.arrayAt(slot, i), v[i], JsonPath(ptr, i), &element); !s) return s;
          }
          return {};
        }
      }
      return fail(ptr, "field of an unknown kind");
    }

    Status readComponent(const Json& j, const JsonPath& ptr, std::size_t object) {
      if (!j.is_object()) return fail(ptr, expected("a component {\"type\": ..., \"fields\": {...}}", j));
      auto typeIt = j.find("type");
      if (typeIt == j.end()) return fail(ptr, "expected a \"type\"");
      if (!typeIt->is_string()) return fail(JsonPath(ptr, "type"), expected("a component type name", *typeIt));
      const std::string& typeName = typeIt->get_ref<const std::string&>();
      const TypeInfo* info = TypeRegistry::global().find(typeName);
      if (!info) return fail(JsonPath(ptr, "type"), "unknown component type " + inQuotes(typeName));
      PlannedComponent pc;
      pc.type = info;
      pc.staged = info->create();
      pc.raw = pc.staged.get();
      this->object = object;
      componentIndex = file().objects[object].components.size();
      component = &pc;
      for (const auto& [key, value] : j.items()) {
        if (key == "type") continue;
        if (key != "fields") return fail(JsonPath(ptr, key), "unknown key " + inQuotes(key) + ", expected \"type\" or \"fields\"");
        const JsonPath fields(ptr, "fields");
        if (!value.is_object()) return fail(fields, expected("an object of fields", value));
        for (const auto& [name, fv] : value.items()) {
          const JsonPath at(fields, name);
          const FieldInfo* f = info->schema.field(name);
          if (!f) return fail(at, "unknown field " + inQuotes(name) + " of " + typeName);
          const PathLink top{nullptr, {f, nullptr, 0}};
          if (Status s = readValue(f->type, f->in(static_cast<void*>(pc.raw)), fv, at, &top); !s) return s;
          // A null resource keeps the default, which may be the component's own object.
          if (!(f->type.kind == FieldKind::Resource && fv.is_null())) pc.written.push_back(f);
        }
      }
      for (const ContentCheck& rule : info->schema.checks)
        if (std::optional<ContentFault> fault = rule(*pc.raw))
          return contentError(file().display, JsonPath(ptr, "fields").str() + fault->pointer, fault->what);
      component = nullptr;
      file().objects[object].components.push_back(std::move(pc));
      return {};
    }

    Status readTransform(const Json& j, const JsonPath& ptr, std::size_t object) {
      if (!j.is_object()) return fail(ptr, expected("an object with position, rotation and scale", j));
      PlannedObject& o = file().objects[object];
      for (const auto& [key, value] : j.items()) {
        const JsonPath at(ptr, key);
        Status s;
        if (key == "position") {
          s = readNumbers(value, at, 3, &o.position.x, "an array of 3 numbers");
        } else if (key == "rotation") {
          s = readRotation(value, at, o.rotation);
        } else if (key == "scale") {
          s = readNumbers(value, at, 3, &o.scale.x, "an array of 3 numbers");
        } else {
          return fail(at, "unknown key " + inQuotes(key) + ", expected position, rotation or scale");
        }
        if (!s) return s;
      }
      return {};
    }

    Status readObject(const Json& j, const JsonPath& ptr, std::size_t parent, const std::string* defaultName) {
      if (!j.is_object()) return fail(ptr, expected("an object", j));
      const std::size_t index = file().objects.size();
      file().objects.emplace_back();
      file().objects[index].parent = parent;
      if (parent == kNone) {
        file().roots.push_back(index);
      } else {
        file().objects[parent].children.push_back(index);
      }
      bool named = false;
      for (const auto& [key, value] : j.items()) {
        const JsonPath at(ptr, key);
        PlannedObject& o = file().objects[index];  // re-fetched: reading children grows the list
        if (key == "name") {
          if (!value.is_string()) return fail(at, expected("text", value));
          o.name = value.get<std::string>();
          named = true;
        } else if (key == "tag") {
          if (!value.is_string()) return fail(at, expected("text", value));
          o.tag = value.get<std::string>();
        } else if (key == "layer") {
          if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 31)
            return fail(at, "expected a layer from 0 to 31, got " + value.dump());
          o.layer = value.get<int>();
        } else if (key == "active") {
          if (!value.is_boolean()) return fail(at, expected("true or false", value));
          o.active = value.get<bool>();
        } else if (key == "transform") {
          if (Status s = readTransform(value, at, index); !s) return s;
        } else if (key == "components") {
          if (!value.is_array()) return fail(at, expected("an array of components", value));
          for (std::size_t i = 0; i < value.size(); ++i)
            if (Status s = readComponent(value[i], JsonPath(at, i), index); !s) return s;
        } else if (key == "children") {
          if (!value.is_array()) return fail(at, expected("an array of objects", value));
          for (std::size_t i = 0; i < value.size(); ++i)
            if (Status s = readObject(value[i], JsonPath(at, i), index, nullptr); !s) return s;
        } else {
          return fail(at, "unknown key " + inQuotes(key) +
                              ", expected name, tag, layer, active, transform, components or children");
        }
      }
      if (!named) {
        if (!defaultName) return fail(ptr, "expected a \"name\"");
        file().objects[index].name = *defaultName;
      }
      return {};
    }
  };

  // ---- phase one, continued: references ---------------------------------------------------

  // A place a path walk can stand: an object of the plan, the top of a plan file, or an object
  // of the template library.
  struct Node {
    std::size_t file = kNone;
    std::size_t object = kNone;
    GameObject* live = nullptr;
  };

  std::string nodeLabel(const Node& n) const {
    if (n.live) return n.live->name();
    if (n.object != kNone) return files[n.file].objects[n.object].name;
    return "";
  }

  Status walk(const NotedRef& r, Node& at, std::string_view path) const {
    const PlannedFile& from = files[r.file];
    std::size_t start = 0;
    while (start <= path.size()) {
      std::size_t slash = path.find('/', start);
      if (slash == std::string_view::npos) slash = path.size();
      const std::string_view seg = path.substr(start, slash - start);
      start = slash + 1;
      if (seg.empty()) return contentError(from.display, r.pointer, "empty name in path " + inQuotes(r.text));
      if (seg == ".") continue;
      std::size_t matches = 0;
      Node found;
      if (at.live) {
        for (GameObject& c : at.live->children()) {
          if (c.name() != seg) continue;
          if (matches++ == 0) found.live = &c;
        }
      } else {
        const PlannedFile& f = files[at.file];
        const std::vector<std::size_t>& kids = at.object == kNone ? f.roots : f.objects[at.object].children;
        for (std::size_t k : kids) {
          if (f.objects[k].name != seg) continue;
          if (matches++ == 0) found = Node{at.file, k, nullptr};
        }
      }
      const std::string where = at.live || at.object != kNone ? "under " + nodeLabel(at) : "at the top of the scene";
      if (matches == 0) return contentError(from.display, r.pointer, "no object " + inQuotes(seg) + " " + where);
      if (matches > 1)
        return contentError(from.display, r.pointer,
                            "two objects named " + inQuotes(seg) + " " + where + ": the path " + inQuotes(r.text) + " is ambiguous");
      at = found;
    }
    return {};
  }

  Status resolveOne(const NotedRef& r) {
    const PlannedFile& from = files[r.file];
    const FieldType& t = *r.type;
    std::string_view text = r.text;
    std::string_view componentName;
    const bool wantComponent = t.kind == FieldKind::ComponentRef;
    if (const auto hash = text.find('#'); hash != std::string_view::npos) {
      if (!wantComponent)
        return contentError(from.display, r.pointer, "a reference to an object takes no \"#Component\": " + inQuotes(r.text));
      componentName = text.substr(hash + 1);
      text = text.substr(0, hash);
    }

    Node at;
    constexpr std::string_view kTemplate = "template:";
    if (text.starts_with(kTemplate)) {
      text.remove_prefix(kTemplate.size());
      const std::size_t slash = text.find('/');
      const std::string_view name = text.substr(0, slash);
      text = slash == std::string_view::npos ? std::string_view(".") : text.substr(slash + 1);
      bool known = false;
      for (std::size_t i = 0; i < files.size() && !known; ++i) {
        if (files[i].templateName == name && !files[i].roots.empty()) {
          at = Node{i, files[i].roots.front(), nullptr};
          known = true;
        }
      }
      if (!known && library) {
        if (GameObject* root = library->find(name)) {
          at.live = root;
          known = true;
        }
      }
      if (!known) return contentError(from.display, r.pointer, "no template " + inQuotes(name));
    } else if (!from.templateName.empty()) {
      // Inside a template, paths start at the template's root ("." is the root itself).
      at = Node{r.file, from.roots.front(), nullptr};
    } else {
      at = Node{r.file, kNone, nullptr};
    }
    if (Status s = walk(r, at, text); !s) return s;
    if (!at.live && at.object == kNone) return contentError(from.display, r.pointer, "expected a path to an object, got " + inQuotes(r.text));

    // A target of the library is the same object for every build: the staged component holds
    // it, and copies of the field carry it. A target of the plan is linked anew in each build.
    const PlannedObject& referrer = files[r.file].objects[r.object];
    const std::size_t referrerIndex = referrer.firstComponent + r.component;
    if (!wantComponent) {
      if (at.live) {
        t.refSet(reach(static_cast<void*>(referrer.components[r.component].raw), r.path), at.live->objectId());
      } else {
        links.push_back({r.type, referrerIndex, r.path, files[at.file].firstObject + at.object, false});
      }
      return {};
    }

    // A component reference: the named type, or else the first component the field can hold.
    const std::string label = nodeLabel(at);
    const std::string wanted = typeLabel(t.refTarget);
    const TypeInfo* named = nullptr;
    if (!componentName.empty()) {
      named = TypeRegistry::global().find(componentName);
      if (!named) return contentError(from.display, r.pointer, "unknown component type " + inQuotes(componentName));
    }
    Component* target = nullptr;
    std::size_t targetIndex = kNone;  // among all the plan's components, for a target of the plan
    auto consider = [&](Component* c, const TypeInfo* type, std::size_t index) {
      if (target) return;
      if (named ? type == named : t.refAccepts(c)) {
        target = c;
        targetIndex = index;
      }
    };
    if (at.live) {
      for (const auto& c : at.live->components()) {
        const Component& component = *c;
        consider(c.get(), TypeRegistry::global().find(std::type_index(typeid(component))), kNone);
      }
    } else {
      const PlannedObject& o = files[at.file].objects[at.object];
      for (std::size_t i = 0; i < o.components.size(); ++i) consider(o.components[i].raw, o.components[i].type, o.firstComponent + i);
    }
    if (!target)
      return contentError(from.display, r.pointer, "no " + (named ? named->name : wanted) + " on " + label);
    if (!t.refAccepts(target))
      return contentError(from.display, r.pointer, named->name + " on " + label + " is not a " + wanted);
    if (at.live) {
      t.refSet(reach(static_cast<void*>(referrer.components[r.component].raw), r.path), target->objectId());
    } else {
      links.push_back({r.type, referrerIndex, r.path, targetIndex, true});
    }
    return {};
  }

  // ---- phase two ----------------------------------------------------------------------------

  // Every build gets components of its own, made the way phase one made the staged one: the
  // type's construction defaults, then the fields the file gave (copied from the staged
  // component, which nothing ever changes after phase one), resources looked up again.
  static std::unique_ptr<Component> makeComponent(const PlannedComponent& pc) {
    std::unique_ptr<Component> c = pc.type->create();
    void* to = static_cast<void*>(c.get());
    const void* from = static_cast<const void*>(static_cast<const Component*>(pc.raw));
    for (const FieldInfo* f : pc.written) f->type.copy(f->in(to), f->in(from));
    for (const ResourceWrite& w : pc.resources) {
      const Status s = w.kind->assign(reach(to, w.path), w.name);
      QF_ASSERT(s.ok(), "a resource found when the file was checked is gone from its library");
    }
    return c;
  }

  void createObject(Scene& scene, std::size_t fileIndex, std::size_t index, GameObject* parent,
                    std::vector<GameObject*>& objects, std::vector<Component*>& components) const {
    const PlannedFile& f = files[fileIndex];
    const PlannedObject& p = f.objects[index];
    GameObject& o = scene.createObject(p.name, parent);
    objects[f.firstObject + index] = &o;
    if (!p.tag.empty()) o.setTag(p.tag);
    o.setLayer(p.layer);
    o.transform().setLocalPose(p.position, p.rotation, p.scale);
    o.setActive(p.active);
    for (std::size_t i = 0; i < p.components.size(); ++i) {
      std::unique_ptr<Component> c = makeComponent(p.components[i]);
      components[p.firstComponent + i] = c.get();  // stays valid once attached: components live on the heap
      o.attachComponent(std::move(c));
    }
    for (std::size_t child : p.children) createObject(scene, fileIndex, child, &o, objects, components);
  }
};

ObjectPlan::ObjectPlan(const TemplateLibrary* library) : impl_(std::make_unique<Impl>()) { impl_->library = library; }

ObjectPlan::~ObjectPlan() = default;

Status ObjectPlan::addScene(const Json& doc, std::string display) {
  QF_ASSERT(!impl_->resolved, "addScene after resolve");
  impl_->files.push_back(PlannedFile{std::move(display), "", {}, {}});
  Impl::Reader reader{*impl_, impl_->files.size() - 1};
  const JsonPath root;
  const JsonPath objectsAt(root, "objects");
  if (!doc.is_object()) return reader.fail(root, expected("an object {\"objects\": [...]}", doc));
  // A scene without objects would load as an empty world and play nothing: a mistake.
  if (!doc.contains("objects")) return reader.fail(root, "expected \"objects\": a scene needs at least one object");
  if (const Json& objects = doc["objects"]; objects.is_array() && objects.empty())
    return reader.fail(objectsAt, "expected at least one object; a scene without objects plays nothing");
  for (const auto& [key, value] : doc.items()) {
    if (key != "objects") return reader.fail(JsonPath(root, key), "unknown key " + inQuotes(key) + ", expected \"objects\"");
    if (!value.is_array()) return reader.fail(objectsAt, expected("an array of objects", value));
    for (std::size_t i = 0; i < value.size(); ++i)
      if (Status s = reader.readObject(value[i], JsonPath(objectsAt, i), kNone, nullptr); !s) return s;
  }
  return {};
}

Status ObjectPlan::addTemplate(const Json& doc, std::string display, std::string name) {
  QF_ASSERT(!impl_->resolved, "addTemplate after resolve");
  QF_ASSERT(!name.empty(), "a template needs a name");
  impl_->files.push_back(PlannedFile{std::move(display), name, {}, {}});
  Impl::Reader reader{*impl_, impl_->files.size() - 1};
  return reader.readObject(doc, JsonPath(), kNone, &name);
}

Status ObjectPlan::resolve() {
  QF_ASSERT(!impl_->resolved, "resolve called twice");
  impl_->resolved = true;
  for (PlannedFile& f : impl_->files) {
    f.firstObject = impl_->objectCount;
    impl_->objectCount += f.objects.size();
    for (PlannedObject& o : f.objects) {
      o.firstComponent = impl_->componentCount;
      impl_->componentCount += o.components.size();
    }
  }
  for (const NotedRef& r : impl_->refs)
    if (Status s = impl_->resolveOne(r); !s) return s;
  // The paths were only needed to resolve them.
  impl_->refs = {};
  impl_->ready = true;
  return {};
}

std::vector<std::vector<GameObject*>> ObjectPlan::create(Scene& scene) const {
  QF_ASSERT(impl_->ready, "create needs a successful resolve() first");
  const Impl& plan = *impl_;
  std::vector<GameObject*> objects(plan.objectCount, nullptr);
  std::vector<Component*> components(plan.componentCount, nullptr);
  std::vector<std::vector<GameObject*>> tops(plan.files.size());
  {
    Scene::BuildScope scope(scene);
    for (std::size_t f = 0; f < plan.files.size(); ++f) {
      for (std::size_t root : plan.files[f].roots) {
        plan.createObject(scene, f, root, nullptr, objects, components);
        tops[f].push_back(objects[plan.files[f].firstObject + root]);
      }
    }
    // References into the plan point at this build's objects and components; they are set
    // before the scope closes, so every awake() sees them.
    for (const PlanLink& l : plan.links) {
      const Object* target = l.toComponent ? static_cast<const Object*>(components[l.target]) : objects[l.target];
      l.type->refSet(reach(static_cast<void*>(components[l.from]), l.path), target->objectId());
    }
  }
  return tops;
}

}  // namespace qf
