/*
 * Gives scene files something to fill in. Each describe() ties JSON keys to members, and
 * registerDataTestTypes() enters the components and the mesh kind in the global registries under
 * the names the files use, so a test calls it before loading a file that mentions them.
 */
#pragma once
// Component types for the data layer's tests: one field of every kind a scene file can set.

#include <set>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/ResourceKinds.h"
#include "engine/core/TypeRegistry.h"

namespace qf::test {

enum class Hue { GREEN, RED, BLUE };

/// A resource handle as a renderer would keep it: the scene file names it "testmesh:NAME".
struct TestMesh {
  std::string name;
};

}  // namespace qf::test

// The names stand in enumerator order, and the bad-enum message lists them in that order.
QF_ENUM_NAMES(qf::test::Hue, "GREEN", "RED", "BLUE");

// A specialization has to be declared in a namespace enclosing the template, hence the break in
// qf::test, and before Holder::describe first uses TestMesh.
template <>
struct qf::ResourceTraits<qf::test::TestMesh> {
  // Must equal the name given to ResourceKind below.
  static constexpr std::string_view kind = "testmesh";
};

namespace qf::test {

struct Marker : Component {
  int id = 0;
  static void describe(SchemaBuilder<Marker>& s) { s.field("id", &Marker::id); }
};

struct OtherMarker : Component {
  float weight = 1.0f;
  static void describe(SchemaBuilder<OtherMarker>& s) { s.field("weight", &OtherMarker::weight); }
};

// Plain data nested in Holder::path, not a component. Its marker refers to an object, unlike
// Holder::marker, which refers to a Marker component.
struct Waypoint {
  using IsSchemaStruct = void;
  glm::vec3 at{0.0f};
  Ref<GameObject> marker;
  static void describe(StructBuilder<Waypoint>& s) { s.field("at", &Waypoint::at).field("marker", &Waypoint::marker); }
};

struct Holder : Behaviour {
  bool flag = false;
  int count = 3;
  float speed = 2.5f;
  std::string label = "none";
  glm::vec2 size{1.0f, 2.0f};
  glm::vec3 offset{0.0f};
  glm::vec4 extra{0.0f};
  // glm's constructor takes w first, so this is no rotation.
  glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  Color tint;
  Hue hue = Hue::RED;
  Ref<GameObject> own;
  Ref<GameObject> outside;
  Ref<Marker> marker;
  std::vector<Ref<GameObject>> list;
  std::vector<Waypoint> path;
  std::vector<int> numbers;
  TestMesh mesh;

  // Run state, not fields.
  GameObject* ownAtAwake = nullptr;
  // Shared by all Holders and not reset here; compare before and after.
  static inline int awakeCalls = 0;

  void awake() override {
    ++awakeCalls;
    // Records what own gave at this moment, so a test can tell whether references were bound
    // before awake().
    ownAtAwake = own.get();
  }

  // A member left out here is no field to a scene file, which is why the run state is not listed.
  static void describe(SchemaBuilder<Holder>& s) {
    s.field("flag", &Holder::flag)
        .field("count", &Holder::count)
        .field("speed", &Holder::speed)
        .field("label", &Holder::label)
        .field("size", &Holder::size)
        .field("offset", &Holder::offset)
        .field("extra", &Holder::extra)
        .field("turn", &Holder::turn)
        .field("tint", &Holder::tint)
        .field("hue", &Holder::hue)
        .field("own", &Holder::own)
        .field("outside", &Holder::outside)
        .field("marker", &Holder::marker)
        .field("list", &Holder::list)
        .field("path", &Holder::path)
        .field("numbers", &Holder::numbers)
        .field("mesh", &Holder::mesh);
  }
};

/// Registers the test types and the "testmesh" resource kind (meshes "cube" and "quad").
inline void registerDataTestTypes() {
  TypeRegistry& r = TypeRegistry::global();
  r.add<Marker>("Marker");
  r.add<OtherMarker>("OtherMarker");
  r.add<Holder>("Holder");
  ResourceKinds::global().add(ResourceKind{
      "testmesh",
      [](void* field, std::string_view name) -> Status {
        // An unknown name returns before the write, so the field keeps its old value.
        if (name != "cube" && name != "quad") return Error{"no mesh \"" + std::string(name) + "\""};
        static_cast<TestMesh*>(field)->name = std::string(name);
        return {};
      },
      [](const void* field) { return static_cast<const TestMesh*>(field)->name; }});
}

}  // namespace qf::test
