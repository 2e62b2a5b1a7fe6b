// Templates read once from files and copied many times: references inside a template follow
// each copy, references outside it stay put, and awake() already sees the remapped values.
#include <gtest/gtest.h>

#include "AssetFolder.h"
#include "DataTestTypes.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TemplateLibrary.h"
#include "support/TestWorld.h"

namespace qf::test {
namespace {

// Tile: a root pointing at its own children, at its own root, and at another template.
constexpr const char* kTile = R"({
  "name": "Tile",
  "tag": "Plaque",
  "layer": 3,
  "transform": {"position": [0, 0, 1], "rotation": [0, 90, 0]},
  "components": [
    {"type": "Holder", "fields": {
      "own": "Gem",
      "marker": "Body/Inner",
      "outside": "template:Spark",
      "list": [".", "Body", "template:Spark/Glow"],
      "path": [{"at": [1, 2, 3], "marker": "Body/Inner"}],
      "speed": 4.5}},
    {"type": "Marker", "fields": {"id": 1}}
  ],
  "children": [
    {"name": "Gem", "tag": "Diams"},
    {"name": "Body", "active": false, "children": [
      {"name": "Inner", "components": [{"type": "OtherMarker"}, {"type": "Marker", "fields": {"id": 7}}]}
    ]}
  ]
})";

constexpr const char* kSpark = R"({
  "components": [{"type": "Holder", "fields": {"outside": "template:Tile"}}],
  "children": [{"name": "Glow"}]
})";

class TemplateCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    registerDataTestTypes();
    assets.write("templates/Tile.json", kTile);
    assets.write("templates/Spark.json", kSpark);
    auto lib = TemplateLibrary::load(assets.root() / "templates", assets.root());
    ASSERT_TRUE(lib.ok()) << lib.error();
    library = std::move(lib.value());
  }

  AssetFolder assets;
  std::unique_ptr<TemplateLibrary> library;
};

TEST_F(TemplateCopy, LibraryHoldsEachTemplateOnceWithItsReferencesResolved) {
  GameObject* tile = library->find("Tile");
  GameObject* spark = library->find("Spark");
  ASSERT_NE(tile, nullptr);
  ASSERT_NE(spark, nullptr);
  EXPECT_FALSE(library->scene().isLive());
  EXPECT_EQ(spark->name(), "Spark");  // a root without a name takes the template's
  auto* h = tile->getComponent<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->own.get(), tile->childNamed("Gem"));
  EXPECT_EQ(h->marker.get()->id, 7);  // the Marker on Inner, not the first component there
  EXPECT_EQ(h->outside.get(), spark);
  EXPECT_EQ(spark->getComponent<Holder>()->outside.get(), tile);  // templates may refer to each other
  ASSERT_EQ(h->list.size(), 3u);
  EXPECT_EQ(h->list[0].get(), tile);
  EXPECT_EQ(h->list[2].get(), spark->childNamed("Glow"));
  EXPECT_EQ(h->awakeCalls, 0);  // nothing in a dormant library wakes
  EXPECT_EQ(library->referenceTo(*spark->childNamed("Glow")), "template:Spark/Glow");
  EXPECT_EQ(tile->layer(), 3);
  EXPECT_EQ(tile->tag(), "Plaque");
}

TEST_F(TemplateCopy, ThousandCopiesEachPointInsideThemselvesAndShareOutsideTargets) {
  TestWorld w;
  GameObject* scoreboard = nullptr;
  w.load([&](Scene& s) { scoreboard = &s.createObject("Scoreboard"); });
  GameObject& tile = *library->find("Tile");
  GameObject* spark = library->find("Spark");

  const int awakeBefore = Holder::awakeCalls;
  std::vector<GameObject*> copies;
  for (int i = 0; i < 1000; ++i) {
    copies.push_back(&w.scene().instantiate(tile, glm::vec3(0.0f, 0.0f, static_cast<float>(i)), glm::quat(1, 0, 0, 0)));
  }
  EXPECT_EQ(Holder::awakeCalls - awakeBefore, 1000);  // Body is inactive: only the root's Holder wakes

  for (int i = 0; i < 1000; ++i) {
    GameObject& c = *copies[static_cast<std::size_t>(i)];
    auto* h = c.getComponent<Holder>();
    ASSERT_NE(h, nullptr);
    GameObject* gem = c.childNamed("Gem");
    GameObject* inner = c.childNamed("Body")->childNamed("Inner");
    ASSERT_EQ(h->own.get(), gem) << "copy " << i;
    EXPECT_EQ(h->ownAtAwake, gem) << "awake saw the remapped reference";
    EXPECT_EQ(h->marker.get(), inner->getComponent<Marker>());
    EXPECT_EQ(h->list[0].get(), &c);
    EXPECT_EQ(h->list[1].get(), c.childNamed("Body"));
    EXPECT_EQ(h->path[0].marker.get(), inner);
    EXPECT_EQ(h->outside.get(), spark) << "an outside reference stays the same object";
    EXPECT_EQ(h->list[2].get(), spark->childNamed("Glow"));
    EXPECT_EQ(h->speed, 4.5f);
    EXPECT_EQ(c.transform().position().z, static_cast<float>(i));
    EXPECT_FALSE(c.childNamed("Body")->activeSelf());
    EXPECT_EQ(c.tag(), "Plaque");
  }
  EXPECT_EQ(w.scene().findAllWithTag("Diams").size(), 1000u);

  // A reference to a scene object set on a template at run time is outside it too.
  tile.getComponent<Holder>()->outside = scoreboard;
  GameObject& a = w.scene().instantiate(tile);
  GameObject& b = w.scene().instantiate(tile);
  EXPECT_EQ(a.getComponent<Holder>()->outside.get(), scoreboard);
  EXPECT_EQ(b.getComponent<Holder>()->outside.get(), scoreboard);
  tile.getComponent<Holder>()->outside = spark;
}

TEST_F(TemplateCopy, SceneFilesReferToTemplatesAndTheirParts) {
  assets.write("scenes/Main.json", R"({"objects": [
    {"name": "Generator", "components": [{"type": "Holder", "fields": {
      "outside": "template:Tile", "marker": "template:Tile/Body/Inner#Marker", "own": "Generator"}}]}
  ]})");
  SceneLoader loader(assets.root(), std::shared_ptr<const TemplateLibrary>(std::move(library)));
  TestWorld w;
  w.engine.scenes().setSource([&](std::string_view name) { return loader.prepare(name); });
  ASSERT_TRUE(w.engine.scenes().loadNow("Main").ok());
  GameObject* gen = w.scene().find("Generator");
  ASSERT_NE(gen, nullptr);
  auto* h = gen->getComponent<Holder>();
  GameObject* tile = loader.library().find("Tile");
  EXPECT_EQ(h->outside.get(), tile);
  EXPECT_EQ(h->marker.get(), tile->childNamed("Body")->childNamed("Inner")->getComponent<Marker>());
  EXPECT_EQ(h->own.get(), gen);
  EXPECT_EQ(h->ownAtAwake, gen);
  // The game copies what the scene points at.
  GameObject& copy = w.scene().instantiate(*h->outside);
  EXPECT_EQ(copy.getComponent<Holder>()->own.get(), copy.childNamed("Gem"));
}

}  // namespace
}  // namespace qf::test
