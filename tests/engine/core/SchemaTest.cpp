// Reflection and template copies: fields by name, operations, and reference remapping.
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"
#include "support/CaseName.h"
#include "support/TestWorld.h"

namespace qf {
namespace {

// Describes a behaviour holding references, a list of structs, an enum and operations, then checks
// access by name and the copying of templates. Templates sit in a Scene of their own, and
// instantiate copies them into the live scene of a TestWorld, redirecting references that point
// within the template and keeping the rest. Each test adds Pointer to the global TypeRegistry
// itself, so none relies on another having run. The parameterised suite edits a template between
// copies.
enum class Hue { Green, Red, Blue };

}  // namespace
}  // namespace qf

// Names go by position: Green, Red and Blue are 0, 1 and 2, so enumNames[2] is "BLUE". Reordering
// the enumerators means reordering these too.
QF_ENUM_NAMES(qf::Hue, "GREEN", "RED", "BLUE");

namespace qf {
namespace {

// Puts a reference inside a struct inside a list, so remapping has to go down through both levels
// to reach marker.
struct Waypoint {
  using IsSchemaStruct = void;
  glm::vec3 at{0.0f};
  Ref<GameObject> marker;
  static void describe(StructBuilder<Waypoint>& s) { s.field("at", &Waypoint::at).field("marker", &Waypoint::marker); }
};

struct Pointer : Behaviour {
  Ref<GameObject> own;      // points inside the template
  Ref<GameObject> outside;  // points at a scene object
  Ref<Pointer> self;
  std::vector<Waypoint> path;
  Hue hue = Hue::Red;
  float speed = 2.5f;
  int awakeCount = 0;  // run state: not a field
  int pokes = 0;
  void awake() override { ++awakeCount; }
  void poke() { ++pokes; }
  void pokeBy(int n) { pokes += n; }
  // These strings are the keys that lookups by name use. The two operations cover a call without
  // an argument and one with an int.
  static void describe(SchemaBuilder<Pointer>& s) {
    s.field("own", &Pointer::own)
        .field("outside", &Pointer::outside)
        .field("self", &Pointer::self)
        .field("path", &Pointer::path)
        .field("hue", &Pointer::hue)
        .field("speed", &Pointer::speed)
        .op("poke", &Pointer::poke)
        .op("pokeBy", &Pointer::pokeBy);
  }
};

TEST(Schema, DescribesFieldsKindsAndOperations) {
  const TypeInfo& info = TypeRegistry::global().add<Pointer>("Pointer");
  // Pointer::describe doesn't list "enabled", so finding it shows that the schema also holds
  // fields from outside that function.
  ASSERT_NE(info.schema.field("enabled"), nullptr);
  EXPECT_EQ(info.schema.field("hue")->type.kind, FieldKind::Enum);
  EXPECT_EQ(info.schema.field("hue")->type.enumNames[2], "BLUE");
  EXPECT_EQ(info.schema.field("self")->type.kind, FieldKind::ComponentRef);
  EXPECT_EQ(info.schema.field("path")->type.element->kind, FieldKind::Struct);
  EXPECT_TRUE(info.schema.hasRefs());
  EXPECT_EQ(info.schema.field("missing"), nullptr);

  // This component stands alone, with no object or scene, so the field write and the operations
  // below work on the bare instance.
  Pointer p;
  *static_cast<float*>(info.schema.field("speed")->in(static_cast<Component*>(&p))) = 7.0f;
  EXPECT_EQ(p.speed, 7.0f);
  info.schema.operation("poke")->invoke(p, {});
  info.schema.operation("pokeBy")->invoke(p, OperationArg{3});
  // poke adds 1 and pokeBy adds 3, which gives 4.
  EXPECT_EQ(p.pokes, 4);
  EXPECT_EQ(TypeRegistry::global().find("Pointer"), &info);
  EXPECT_EQ(p.typeName(), "Pointer");
}

TEST(Instantiate, RemapsReferencesInsideTheCopyAndKeepsOutsideOnes) {
  TypeRegistry::global().add<Pointer>("Pointer");
  Scene templates("templates");
  GameObject& tpl = templates.createObject("Tile");
  GameObject& tplChild = templates.createObject("Gem", &tpl);
  tplChild.setTag("Diams");
  Pointer& tp = tpl.addComponent<Pointer>();

  test::TestWorld w;
  Ref<GameObject> outside;
  w.load([&](Scene& s) { outside = s.createObject("Painter"); });
  tp.own = tplChild;
  tp.outside = outside;
  tp.self = tp;
  // One list holds both an inside and an outside target, so the choice to remap has to be made for
  // each element, not for the list as a whole.
  tp.path = {Waypoint{{1, 2, 3}, tplChild}, Waypoint{{4, 5, 6}, outside}};
  // Differs from the default Red, so a copy that merely kept its initial value would fail.
  tp.hue = Hue::Blue;
  EXPECT_EQ(tp.awakeCount, 0);  // templates never wake

  std::vector<Pointer*> copies;
  for (int i = 0; i < 1000; ++i) {
    GameObject& c = w.scene().instantiate(tpl, glm::vec3(0, 0, float(i)), glm::quat(1, 0, 0, 0));
    copies.push_back(c.getComponent<Pointer>());
  }
  // Checking starts only once all 1000 copies exist, so a later copy that disturbed an earlier one
  // would show. The stored raw pointers rely on components staying where they are as more are
  // created.
  for (int i = 0; i < 1000; ++i) {
    Pointer& c = *copies[i];
    GameObject& gem = *c.gameObject().childNamed("Gem");
    // The expected target is this copy's own Gem; pointing at the template's or at another copy's
    // would fail.
    ASSERT_EQ(c.own.get(), &gem) << i;
    EXPECT_EQ(c.self.get(), &c);
    EXPECT_EQ(c.outside.get(), outside.get());
    EXPECT_EQ(c.path[0].marker.get(), &gem);
    EXPECT_EQ(c.path[1].marker.get(), outside.get());
    EXPECT_EQ(c.path[1].at, glm::vec3(4, 5, 6));
    EXPECT_EQ(c.hue, Hue::Blue);
    EXPECT_EQ(c.awakeCount, 1);  // woke inside the copy call
    EXPECT_EQ(gem.tag(), "Diams");
    EXPECT_FLOAT_EQ(c.transform().position().z, float(i));
  }
  // The template's own Gem has the tag too but lives in the other scene, so the count is 1000 and
  // not 1001.
  EXPECT_EQ(w.scene().findAllWithTag("Diams").size(), 1000u);
  EXPECT_EQ(tp.own.get(), &tplChild);  // the template is untouched
}

TEST(Instantiate, AnInactiveTemplateChildStaysInactiveAndAsleep) {
  TypeRegistry::global().add<Pointer>("Pointer");
  Scene templates("templates");
  GameObject& tpl = templates.createObject("Tile");
  GameObject& hidden = templates.createObject("Increaser", &tpl);
  hidden.addComponent<Pointer>();
  hidden.setActive(false);
  test::TestWorld w;
  // An empty scene is enough here: it only gives instantiate a live scene to copy into.
  w.load([](Scene&) {});
  GameObject& copy = w.scene().instantiate(tpl);
  GameObject& h = *copy.childNamed("Increaser");
  EXPECT_FALSE(h.activeInHierarchy());
  EXPECT_EQ(h.getComponent<Pointer>()->awakeCount, 0);
  h.setActive(true);
  // Activation wakes the component within setActive, as no step() comes between.
  EXPECT_EQ(h.getComponent<Pointer>()->awakeCount, 1);
}


// A template edited after it was copied: the next copies follow the template as it is now, not
// what the first copy of it worked out. Each edit is checked on the copy right after it and on
// the one after that (the first copy since the edit has recorded the new state).
struct TemplateEdit {
  const char* name;
  // Edits the template (tile "Tile" with child "Gem", a Pointer on the tile); `outside` is an
  // object of the live scene.
  std::function<void(GameObject& tile, GameObject& outside)> edit;
  // Checks one copy of the edited template.
  std::function<void(GameObject& copy, GameObject& outside)> check;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its messages.
void PrintTo(const TemplateEdit& e, std::ostream* out) { *out << e.name; }

class CopyOfAnEditedTemplate : public ::testing::TestWithParam<TemplateEdit> {};

TEST_P(CopyOfAnEditedTemplate, FollowsTheTemplateAsItIsNow) {
  TypeRegistry::global().add<Pointer>("Pointer");
  Scene templates("templates");
  GameObject& tile = templates.createObject("Tile");
  GameObject& gem = templates.createObject("Gem", &tile);
  Pointer& p = tile.addComponent<Pointer>();
  p.own = gem;
  p.self = p;
  test::TestWorld w;
  GameObject* outside = nullptr;
  w.load([&](Scene& s) { outside = &s.createObject("Painter"); });
  p.outside = *outside;

  // This copy has to precede the edit, so that anything worked out from the template's earlier
  // state exists and could go stale.
  GameObject& before = w.scene().instantiate(tile);
  ASSERT_EQ(before.getComponent<Pointer>()->own.get(), before.childNamed("Gem"));
  GetParam().edit(tile, *outside);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "first copy after the edit" : "second copy after the edit");
    GetParam().check(w.scene().instantiate(tile), *outside);
  }
}

// Dereferences without a check, so the object must have a Pointer.
Pointer& pointerOf(GameObject& o) { return *o.getComponent<Pointer>(); }

const TemplateEdit kTemplateEdits[] = {
    {"AReferenceMovedToANewChild",
     [](GameObject& tile, GameObject&) {
       // The new child is created in the template's scene, not the live one, so it becomes part of
       // what is copied.
       GameObject& spark = tile.scene().createObject("Spark", &tile);
       pointerOf(tile).own = spark;
     },
     [](GameObject& copy, GameObject&) {
       EXPECT_EQ(pointerOf(copy).own.get(), copy.childNamed("Spark"));
       // The reference that wasn't edited must still be redirected to the copy.
       EXPECT_EQ(pointerOf(copy).self.get(), &pointerOf(copy));
     }},
    {"AReferenceMovedOutside",
     [](GameObject& tile, GameObject& outside) { pointerOf(tile).own = outside; },
     [](GameObject& copy, GameObject& outside) { EXPECT_EQ(pointerOf(copy).own.get(), &outside); }},
    {"AnOutsideReferenceMovedInside",
     [](GameObject& tile, GameObject&) { pointerOf(tile).outside = *tile.childNamed("Gem"); },
     [](GameObject& copy, GameObject&) { EXPECT_EQ(pointerOf(copy).outside.get(), copy.childNamed("Gem")); }},
    {"AReferenceCleared",
     [](GameObject& tile, GameObject&) { pointerOf(tile).own = Ref<GameObject>(); },
     [](GameObject& copy, GameObject& outside) {
       // A target remembered from the first copy would bring Gem back here; the two checks below
       // show that clearing one reference leaves its neighbours alone.
       EXPECT_EQ(pointerOf(copy).own.get(), nullptr);
       EXPECT_EQ(pointerOf(copy).outside.get(), &outside);
       EXPECT_EQ(pointerOf(copy).self.get(), &pointerOf(copy));
     }},
    {"AComponentAddedBeforeTheReferencedChild",
     // Every part after the new component moves one place along in the copy order.
     [](GameObject& tile, GameObject&) {
       Pointer& second = tile.addComponent<Pointer>();
       second.self = second;
       second.own = *tile.childNamed("Gem");
     },
     [](GameObject& copy, GameObject&) {
       const Pointer& first = *copy.getComponent<Pointer>();
       const auto& parts = copy.components();
       // A failure leaves only this lambda, before parts[1] is read; the calling loop still goes
       // on to the next copy.
       ASSERT_EQ(parts.size(), 2u);
       EXPECT_EQ(first.own.get(), copy.childNamed("Gem"));
       // The cast holds because both components on the tile are Pointers.
       const auto* second = static_cast<const Pointer*>(parts[1].get());
       EXPECT_EQ(second->self.get(), second);
       EXPECT_EQ(second->own.get(), copy.childNamed("Gem"));
     }},
    {"MoreReferencesInAList",
     [](GameObject& tile, GameObject& outside) {
       // path was empty at the first copy, so the references grow from three (own, outside, self)
       // to six. The last entry points at the tile itself, the root of the copy.
       pointerOf(tile).path = {Waypoint{{}, *tile.childNamed("Gem")}, Waypoint{{}, outside}, Waypoint{{}, tile}};
     },
     [](GameObject& copy, GameObject& outside) {
       const auto& path = pointerOf(copy).path;
       ASSERT_EQ(path.size(), 3u);
       EXPECT_EQ(path[0].marker.get(), copy.childNamed("Gem"));
       EXPECT_EQ(path[1].marker.get(), &outside);
       EXPECT_EQ(path[2].marker.get(), &copy);
     }},
};

INSTANTIATE_TEST_SUITE_P(Edits, CopyOfAnEditedTemplate, ::testing::ValuesIn(kTemplateEdits), test::CaseName{});

}  // namespace
}  // namespace qf
