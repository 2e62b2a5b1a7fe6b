// Materials: shared/instance semantics on renderers, the material library file, resource kinds.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/ResourceKinds.h"
#include "engine/core/Scene.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "support/TestWorld.h"

namespace qf {
namespace {

// Pure red and pure blue differ from the white that the renderers start with and from each other,
// so a write that lands on the wrong material shows up in a colour check.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// Both renderers start on one white Material, so sharing can be seen as a write through one
// turning up in the other. The scene inside `world` owns the components; `a` and `b` only point at
// them.
class MaterialSharing : public ::testing::Test {
 protected:
  void SetUp() override {
    registerRenderTypes();
    wall = std::make_shared<Material>(Material{.name = "wallMat", .color = Color{1, 1, 1, 1}});
    world.load([&](Scene& s) {
      a = &s.createObject("A").addComponent<MeshRenderer>();
      b = &s.createObject("B").addComponent<MeshRenderer>();
      a->setSharedMaterial(wall);
      b->setSharedMaterial(wall);
    });
  }
  test::TestWorld world;
  MaterialPtr wall;
  MeshRenderer* a = nullptr;
  MeshRenderer* b = nullptr;
};

// The first call of material() swaps the renderer's shared material for a copy. From then on
// sharedMaterial() returns that copy, which is why the colour and the new name can be read through
// it.
TEST_F(MaterialSharing, MaterialGivesOneRendererItsOwnCopy) {
  a->material().color = kRed;
  EXPECT_EQ(a->sharedMaterial()->color, kRed);
  // Compares addresses, not colours: an equal-looking copy in `b` would break sharing without
  // changing a pixel.
  EXPECT_EQ(b->sharedMaterial(), wall.get()) << "the other holder keeps the shared material";
  EXPECT_EQ(wall->color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(a->sharedMaterial()->name, "wallMat (Instance)");
  // Later writes go to the same copy.
  Material* own = &a->material();
  // The copy must happen once only. A second copy on a later call would leave `own` pointing at a
  // material the renderer no longer draws with.
  own->color = kBlue;
  EXPECT_EQ(&a->material(), own);
  EXPECT_EQ(a->sharedMaterial()->color, kBlue);
}

TEST_F(MaterialSharing, SharedMaterialRecoloursEveryHolder) {
  // sharedMaterial() hands out the common object without copying it, so this write reaches `b` and
  // the test's own `wall`.
  a->sharedMaterial()->color = kRed;
  EXPECT_EQ(b->sharedMaterial()->color, kRed);
  EXPECT_EQ(wall->color, kRed);
}

TEST_F(MaterialSharing, AssigningAnotherRenderersMaterialSharesIt) {
  a->material().color = kRed;  // a now has its own copy
  // Ownership belongs to the renderer, not to the material: after this line both point at one
  // object, but only `a` may write to it without copying.
  b->setSharedMaterial(a->sharedMaterialPtr());
  EXPECT_EQ(b->sharedMaterial(), a->sharedMaterial());
  a->material().color = kBlue;  // a still owns its copy: b sees the change
  EXPECT_EQ(b->sharedMaterial()->color, kBlue);
  // b does not own it: writing through b's material() copies it first.
  b->material().color = kRed;
  // The copy made for `b` starts a separate object, so `a` keeps the blue it wrote last while `b`
  // turns red.
  EXPECT_EQ(a->sharedMaterial()->color, kBlue);
  EXPECT_EQ(b->sharedMaterial()->color, kRed);
}

TEST_F(MaterialSharing, TemplateCopiesShareAndCopyOnTheirOwnWrite) {
  a->material().color = kRed;
  Scene& s = world.scene();
  GameObject& copy = s.instantiate(a->gameObject());
  MeshRenderer* c = copy.getComponent<MeshRenderer>();
  // Stops the test here if the component was not copied, since the lines below dereference `c`.
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->sharedMaterial(), a->sharedMaterial()) << "a copy draws with the original's material";
  // The pointer is copied but the ownership is not. If ownership came along, material() on the
  // copy would skip its own copying step and the blue written below would recolour the original.
  EXPECT_FALSE(c->hasOwnMaterial());
  c->material().color = kBlue;
  EXPECT_EQ(a->sharedMaterial()->color, kRed) << "the copy's write must not reach the original's instance";
}

// Reading sharedMaterial() leaves an empty renderer empty; it is the call of material() that
// creates a material, and the renderer then owns it.
TEST_F(MaterialSharing, RendererWithoutMaterialGetsAWhiteOne) {
  MeshRenderer& bare = world.scene().createObject("Bare").addComponent<MeshRenderer>();
  EXPECT_EQ(bare.sharedMaterial(), nullptr);
  EXPECT_EQ(bare.material().color, (Color{1, 1, 1, 1}));
  EXPECT_TRUE(bare.hasOwnMaterial());
}

TEST(MaterialLibraryTest, LoadsColoursAsBytesOver255AndUpdatesInPlace) {
  MaterialLibrary lib;
  ASSERT_TRUE(lib.loadText(R"({"materials": [
      {"name": "skyMat", "color": [73, 216, 255], "lit": false},
      {"name": "glass", "color": [255, 255, 255, 128], "transparent": true}]})", "m.json").ok());
  MaterialPtr sky = lib.find("skyMat");
  ASSERT_NE(sky, nullptr);
  // The expected value goes through the same byte conversion as the file's numbers, so the floats
  // can be compared exactly.
  EXPECT_EQ(sky->color, Color::fromBytes(73, 216, 255));
  EXPECT_FALSE(sky->lit);
  EXPECT_FALSE(sky->blends());
  EXPECT_TRUE(lib.find("glass")->blends());
  EXPECT_EQ(lib.find("nope"), nullptr);
  // Reloading keeps the object its holders have.
  ASSERT_TRUE(lib.loadText(R"({"materials": [{"name": "skyMat", "color": [1, 2, 3]}]})", "m2.json").ok());
  // Address equality matters here: renderers hold the pointer, so a reload that made a new object
  // would leave them drawing with the old colour.
  EXPECT_EQ(lib.find("skyMat"), sky);
  EXPECT_EQ(sky->color, Color::fromBytes(1, 2, 3));
}

// Each text breaks one rule, and the message has to give the file and the path to the faulty
// value. In [1, 2, 300] the third number is at index 2, hence /materials/0/color/2.
TEST(MaterialLibraryTest, BadFilesNameWhereAndAddNothing) {
  struct Case {
    const char* json;
    const char* expected;
  };
  const Case cases[] = {
      {"{", "m.json: not valid JSON"},
      {R"({"mats": []})", "m.json /materials: expected an array"},
      {R"({"materials": [{"color": [1, 2, 3]}]})", "m.json /materials/0: the material has no name"},
      {R"({"materials": [{"name": "a", "color": [1, 2, 300]}]})", "m.json /materials/0/color/2: 300 is outside 0-255"},
      {R"({"materials": [{"name": "a", "color": [1, 2]}]})", "m.json /materials/0/color: expected a colour"},
      {R"({"materials": [{"name": "a", "colour": [1, 2, 3]}]})", "m.json /materials/0/colour: unknown key"},
      {R"({"materials": [{"name": "a", "lit": 1}]})", "m.json /materials/0/lit: expected true or false"},
      {R"({"materials": [{"name": "a"}, {"name": "a"}]})", "m.json /materials/1/name: \"a\" is defined twice"},
  };
  for (const Case& c : cases) {
    // A fresh library for each case, so that names() can only hold what this one load added.
    MaterialLibrary lib;
    Status st = lib.loadText(c.json, "m.json");
    ASSERT_FALSE(st.ok()) << c.json;
    EXPECT_NE(st.error().find(c.expected), std::string::npos) << st.error();
    // The duplicate-name case is the telling one: its first "a" is valid by itself, yet it must
    // not stay behind when the second one fails.
    EXPECT_TRUE(lib.names().empty()) << "a failed load adds nothing: " << c.json;
  }
}

TEST(MaterialLibraryTest, ShippedMaterialsLoad) {
  MaterialLibrary lib;
  Status st = lib.loadFile(QF_ASSETS_DIR "/materials.json");
  ASSERT_TRUE(st.ok()) << st.error();
  EXPECT_NE(lib.find("skyMat"), nullptr);
  for (const char* wall : {"greenWallMat", "redWallMat", "blueWallMat", "yellowWallMat", "pinkWallMat", "violetWallMat", "orangeWallMat"})
    EXPECT_NE(lib.find(wall), nullptr) << wall;
}

TEST(RenderResourceKinds, SceneFilesNameMaterialsAndMeshes) {
  registerRenderTypes();
  // The global library is shared by the whole test process and nothing here takes the entry out
  // again, so the name is one that other tests are unlikely to use.
  MaterialLibrary::global().add(Material{.name = "kindTestMat", .color = kRed});
  const ResourceKind* material = ResourceKinds::global().find("material");
  const ResourceKind* mesh = ResourceKinds::global().find("mesh");
  ASSERT_NE(material, nullptr);
  ASSERT_NE(mesh, nullptr);

  MaterialPtr slot;
  // A resource kind works on the address of a field plus a name, which is how text in a scene file
  // turns into a pointer.
  ASSERT_TRUE(material->assign(&slot, "kindTestMat").ok());
  EXPECT_EQ(slot, MaterialLibrary::global().find("kindTestMat"));
  EXPECT_EQ(material->nameOf(&slot), "kindTestMat");
  Status missing = material->assign(&slot, "noSuchMat");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("noSuchMat"), std::string::npos);
  EXPECT_EQ(slot, MaterialLibrary::global().find("kindTestMat")) << "a failed lookup leaves the field as it was";

  // A dumped instance loads as a fresh copy of the library's material.
  MaterialPtr own;
  // The library knows only "kindTestMat". The suffix asks for a separate object with the same
  // values, and the full name is kept so that nameOf() gives back what was loaded.
  ASSERT_TRUE(material->assign(&own, "kindTestMat (Instance)").ok());
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, MaterialLibrary::global().find("kindTestMat"));
  EXPECT_EQ(own->color, kRed);
  EXPECT_EQ(material->nameOf(&own), "kindTestMat (Instance)");

  MeshPtr meshSlot;
  ASSERT_TRUE(mesh->assign(&meshSlot, "gem").ok());
  EXPECT_EQ(mesh->nameOf(&meshSlot), "gem");
  EXPECT_FALSE(mesh->assign(&meshSlot, "teapot").ok());
  MeshPtr none;
  // An empty field has a name too, the empty string, so it can be asked for without a null check
  // by the caller.
  EXPECT_EQ(mesh->nameOf(&none), "");
}

}  // namespace
}  // namespace qf
