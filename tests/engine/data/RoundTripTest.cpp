// The scene dump: a scene loaded, dumped, loaded from the dump and dumped again reads the same,
// and the dump carries what the file set (every field, poses, active switches).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AssetFolder.h"
#include "DataTestTypes.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneDump.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TemplateLibrary.h"
#include "support/TestWorld.h"

namespace qf::test {
namespace {

// The scene covers each field kind the dump writes: scalars, vectors, colours, an enum, object,
// component and template references, arrays, structs and a resource. Rotations come in both
// accepted forms, three Euler degrees on panelScore2 and four quaternion numbers on Player. The
// template Gem/Shine named by "outside" is written in SetUp, so the two must change together.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "tag": "UI", "layer": 5, "children": [
    {"name": "panelScore2", "active": false,
     "transform": {"position": [0.1, -2, 3.25], "rotation": [30, 45, 10], "scale": [2, 2, 0.5]},
     "components": [{"type": "Marker", "fields": {"id": 42}}, {"type": "OtherMarker", "fields": {"enabled": false}}]}
  ]},
  {"name": "Player",
   "transform": {"rotation": [0, 0.7071068, 0, 0.7071068]},
   "components": [{"type": "Holder", "fields": {
     "flag": true, "count": -12, "speed": 0.1, "label": "Encre", "size": [3, 4], "offset": [1, 2, 3],
     "extra": [1, 2, 3, 4], "turn": [0, 180, 0], "tint": "#FF800040", "hue": "BLUE",
     "own": "Canvas/panelScore2", "outside": "template:Gem/Shine", "marker": "Canvas/panelScore2#Marker",
     "list": ["Player", null, "Canvas"],
     "path": [{"at": [1, 1, 1], "marker": "Canvas"}, {"at": [0, 0, 2]}],
     "numbers": [1, 2, 3], "mesh": "testmesh:quad"}}],
   "children": [{"name": "Shadow"}, {"name": "Shadow"}]}
]})";

// A file that can't be opened reads as an empty string, not as a failure. Two missing dumps would
// therefore compare equal, which is why the callers assert that each write succeeded first.
std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // Component types are looked up by the names in the JSON, so they are registered before any
    // file that uses them is loaded.
    registerDataTestTypes();
    assets.write("templates/Gem.json", R"({"children": [{"name": "Shine"}]})");
    assets.write("scenes/Main.json", kScene);
    auto lib = TemplateLibrary::load(assets.root() / "templates", assets.root());
    // A fatal failure here leaves SetUp with loader still null; gtest then skips the test body, so
    // no test runs without a loader.
    ASSERT_TRUE(lib.ok()) << lib.error();
    loader = std::make_shared<SceneLoader>(assets.root(), std::shared_ptr<const TemplateLibrary>(std::move(lib.value())));
    // The source holds its own shared pointer to the loader, so the loader lives as long as the
    // engine may ask for a scene by name.
    world.engine.scenes().setSource([l = loader](std::string_view name) { return l->prepare(name); });
  }

  AssetFolder assets;
  std::shared_ptr<SceneLoader> loader;
  TestWorld world;
};

TEST_F(RoundTrip, LoadDumpLoadDumpIsIdentical) {
  ASSERT_TRUE(world.engine.scenes().loadNow("Main").ok());
  const std::filesystem::path first = assets.root() / "scenes" / "Dump1.json";
  // The library is passed along so that a reference into a template can be written as a
  // "template:" path instead of a path in the scene.
  ASSERT_TRUE(writeSceneDump(world.scene(), &loader->library(), first).ok());

  // From here on the name "Main" reads Dump1.json; scenes/Main.json still exists but is no longer
  // used.
  loader->overrideScene("Main", first);
  Status reloaded = world.engine.scenes().loadNow("Main");
  ASSERT_TRUE(reloaded.ok()) << reloaded.error();
  const std::filesystem::path second = assets.root() / "scenes" / "Dump2.json";
  ASSERT_TRUE(writeSceneDump(world.scene(), &loader->library(), second).ok());
  // The raw text is compared, not parsed JSON, so key order and number formatting must also come
  // out the same.
  EXPECT_EQ(readText(first), readText(second));
  // The comma after 0.1 matters: a float widened to double would print as 0.10000000149..., which
  // the search must not accept.
  EXPECT_NE(readText(first).find("\"speed\": 0.1,"), std::string::npos) << "floats are written in their shortest form";
}

TEST_F(RoundTrip, DumpCarriesEveryFieldPoseAndSwitch) {
  ASSERT_TRUE(world.engine.scenes().loadNow("Main").ok());
  world.step(2);
  GameObject* panel = world.scene().find("Canvas/panelScore2");
  ASSERT_NE(panel, nullptr);
  panel->getComponent<Marker>()->id = 43;  // state changed at run time shows in the dump
  const Json d = dumpScene(world.scene(), &loader->library());

  const Json& canvas = d["objects"][0];
  EXPECT_EQ(canvas["tag"], "UI");
  EXPECT_EQ(canvas["layer"], 5);
  const Json& p = canvas["children"][0];
  EXPECT_EQ(p["active"], false);
  // The comparison is exact, so the dumped 0.1 has to be the double 0.1 and not the widened float.
  EXPECT_EQ(p["transform"]["position"], Json::parse("[0.1, -2.0, 3.25]"));
  EXPECT_EQ(p["transform"]["scale"], Json::parse("[2.0, 2.0, 0.5]"));
  EXPECT_EQ(p["components"][0]["fields"]["id"], 43);
  EXPECT_EQ(p["components"][1]["fields"]["enabled"], false);

  const Json& h = d["objects"][1]["components"][0]["fields"];
  EXPECT_EQ(h["count"], -12);
  EXPECT_EQ(h["label"], "Encre");
  EXPECT_EQ(h["hue"], "BLUE");
  // Index 1 is green: the second byte of #FF800040 is 0x80, that is 128 of 255.
  EXPECT_EQ(h["tint"][1].get<float>(), 128.0f / 255.0f);
  EXPECT_EQ(h["own"], "Canvas/panelScore2");
  EXPECT_EQ(h["outside"], "template:Gem/Shine");
  EXPECT_EQ(h["marker"], "Canvas/panelScore2#Marker");
  EXPECT_EQ(h["list"], Json::parse(R"(["Player", null, "Canvas"])"));
  EXPECT_EQ(h["path"][0]["marker"], "Canvas");
  // The second path entry names no marker. The dump must still write the key, as null: h is const,
  // and operator[] on a const Json needs the key to exist.
  EXPECT_EQ(h["path"][1]["marker"], nullptr);
  EXPECT_EQ(h["numbers"], Json::parse("[1, 2, 3]"));
  EXPECT_EQ(h["mesh"], "testmesh:quad");
  // The file never sets "enabled" on the Holder, so the dump also writes fields left at their
  // default.
  EXPECT_EQ(h["enabled"], true);

  // Euler degrees in the file: 180 about y.
  auto* holder = world.scene().find("Player")->getComponent<Holder>();
  // A half turn about y has y = sin(90 degrees) = 1. The sign is dropped because q and -q are the
  // same rotation.
  EXPECT_NEAR(std::abs(holder->turn.y), 1.0f, 1e-6f);
  // 30 about x, 45 about y, 10 about z: z first, then x, then y.
  const glm::quat expected = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)) *
                             glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)) *
                             glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 0, 1));
  // The dot product of two unit quaternions is 1 when they are equal; the same rotation stored
  // with the opposite sign would give -1 and fail.
  EXPECT_NEAR(glm::dot(panel->transform().localRotation(), expected), 1.0f, 1e-6f);
  // Sibling names may repeat when no path goes through them.
  EXPECT_EQ(world.scene().find("Player")->childCount(), 2u);
}

TEST_F(RoundTrip, ReferencesToObjectsOutsideTheSceneDumpAsNull) {
  ASSERT_TRUE(world.engine.scenes().loadNow("Main").ok());
  Scene elsewhere("elsewhere");
  GameObject& stray = elsewhere.createObject("Stray");
  auto* holder = world.scene().find("Player")->getComponent<Holder>();
  // Stray is alive and valid but belongs to another scene, so no path from this scene's top could
  // name it when the dump is loaded again.
  holder->own = &stray;
  const Json d = dumpScene(world.scene(), &loader->library());
  EXPECT_EQ(d["objects"][1]["components"][0]["fields"]["own"], nullptr);
}

}  // namespace
}  // namespace qf::test
