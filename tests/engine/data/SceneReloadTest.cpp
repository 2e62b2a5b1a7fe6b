// Loading the same scene file again (every level restart): an unchanged file builds exactly the
// scene of the first load, whatever that scene went through; an edited file is read again; a
// file that went bad fails as any bad file does and leaves no old plan behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "AssetFolder.h"
#include "DataTestTypes.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneDump.h"
#include "engine/data/SceneLoader.h"
#include "support/TestWorld.h"
#include "support/CaseName.h"
#include "support/WebLimits.h"

namespace qf::test {
namespace {

/// A resource each lookup makes anew, as a renderer's own copy of a material: two components
/// must never share one.
struct Paint {
  std::string name;
};
using PaintPtr = std::shared_ptr<Paint>;

}  // namespace
}  // namespace qf::test

template <>
struct qf::ResourceTraits<qf::test::PaintPtr> {
  static constexpr std::string_view kind = "testpaint";
};

namespace qf::test {
namespace {

struct Brush : Component {
  PaintPtr paint;
  std::vector<PaintPtr> spares;
  PaintPtr own = std::make_shared<Paint>(Paint{"own"});  // every brush's own, unless a file names one
  static void describe(SchemaBuilder<Brush>& s) {
    s.field("paint", &Brush::paint).field("spares", &Brush::spares).field("own", &Brush::own);
  }
};

void registerReloadTypes() {
  registerDataTestTypes();
  TypeRegistry::global().add<Brush>("ReloadBrush");
  ResourceKinds::global().add(ResourceKind{
      "testpaint",
      [](void* field, std::string_view name) -> Status {
        if (name != "red" && name != "blue") return Error{"no paint \"" + std::string(name) + "\""};
        *static_cast<PaintPtr*>(field) = std::make_shared<Paint>(Paint{std::string(name)});
        return {};
      },
      [](const void* field) {
        const PaintPtr& p = *static_cast<const PaintPtr*>(field);
        return p ? p->name : std::string();
      }});
}

// References into the scene (object, component, inside arrays and structs), to a template, and
// resources, so that every kind of thing a build sets up can be checked for leaks.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "children": [
    {"name": "panel", "components": [{"type": "Marker", "fields": {"id": 42}}]}]},
  {"name": "Player", "components": [
    {"type": "Holder", "fields": {
      "label": "Encre", "own": "Canvas/panel", "outside": "template:Gem/Shine", "marker": "Canvas/panel#Marker",
      "list": ["Player", null, "Canvas"], "path": [{"at": [1, 1, 1], "marker": "Canvas"}],
      "numbers": [1, 2, 3], "mesh": "testmesh:quad"}},
    {"type": "ReloadBrush", "fields": {"paint": "testpaint:red", "spares": ["testpaint:blue"], "own": null}}]}
]})";

std::string withId(const std::string& id) {
  std::string text = kScene;
  text.replace(text.find("\"id\": 42"), 8, "\"id\": " + id);
  return text;
}

class SceneReload : public ::testing::Test {
 protected:
  void SetUp() override {
    registerReloadTypes();
    assets.write("templates/Gem.json", R"({"children": [{"name": "Shine"}]})");
    file = assets.write("scenes/Main.json", kScene);
    Result<std::shared_ptr<SceneLoader>> installed = installSceneFiles(world.engine, assets.root());
    ASSERT_TRUE(installed.ok()) << installed.error();
    loader = installed.value();
    ASSERT_TRUE(load().ok());
    firstStamp = std::filesystem::last_write_time(file);
  }

  Status load() { return world.engine.scenes().loadNow("Main"); }
  std::string dump() { return dumpScene(world.scene(), &loader->library()).dump(2); }
  int markerId() {
    GameObject* panel = world.scene().find("Canvas/panel");
    return panel ? panel->getComponent<Marker>()->id : -1;
  }
  // Rewrites the scene file; its last-write time is then the first load's, shifted by `shift`.
  void rewrite(const std::string& text, std::chrono::seconds shift) {
    assets.write("scenes/Main.json", text);
    std::filesystem::last_write_time(file, firstStamp + shift);
  }

  AssetFolder assets;
  std::filesystem::path file;
  std::filesystem::file_time_type firstStamp;
  std::shared_ptr<SceneLoader> loader;
  TestWorld world;
};

TEST_F(SceneReload, UnchangedFileBuildsTheSameSceneWhateverTheLastOneWentThrough) {
  const std::string first = dump();
  const int awakeBefore = Holder::awakeCalls;

  // Change everything a build set up, the way play would.
  GameObject* player = world.scene().find("Player");
  auto* holder = player->getComponent<Holder>();
  auto* brush = player->getComponent<Brush>();
  holder->label = "changed";
  holder->numbers.push_back(9);
  holder->list.clear();
  holder->path[0].at = glm::vec3(5.0f);
  holder->own = nullptr;
  holder->mesh.name = "cube";
  holder->marker->id = 7;
  brush->paint->name = "repainted";
  brush->spares[0]->name = "repainted";
  brush->own->name = "repainted";
  const PaintPtr firstPaint = brush->paint;
  world.scene().find("Canvas/panel")->setActive(false);
  world.step(2);

  Status again = load();
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(dump(), first);

  // The references point into this build, and were set before it woke.
  GameObject* panel = world.scene().find("Canvas/panel");
  GameObject* player2 = world.scene().find("Player");
  auto* holder2 = player2->getComponent<Holder>();
  EXPECT_EQ(holder2->own.get(), panel);
  EXPECT_EQ(holder2->ownAtAwake, panel);
  EXPECT_EQ(holder2->marker.get(), panel->getComponent<Marker>());
  EXPECT_EQ(holder2->list[0].get(), player2);
  EXPECT_EQ(holder2->path[0].marker.get(), world.scene().find("Canvas"));
  EXPECT_EQ(Holder::awakeCalls, awakeBefore + 1);
  // A resource looked up anew: this build's own paint, not the last build's.
  EXPECT_NE(player2->getComponent<Brush>()->paint, firstPaint);
  EXPECT_EQ(player2->getComponent<Brush>()->paint->name, "red");
}

struct EditCase {
  const char* what;
  const char* id;     // the marker id the edited file gives
  int shiftSeconds;   // of the file's last-write time against the first load's
  int expectedId;     // on the next load
};

const EditCase kEdits[] = {
    {"same size, newer time", "47", 2, 47},
    {"other size, same time", "420", 0, 420},
    {"same size, older time", "47", -2, 47},
    // What the file's state cannot tell apart is not read again.
    {"same size and time", "47", 0, 42},
};

class SceneReloadEdit : public SceneReload, public ::testing::WithParamInterface<EditCase> {};

TEST_P(SceneReloadEdit, NextLoadReadsTheFileWhenItsTimeOrSizeChanged) {
  // emscripten 3.1.6 hands node a file time in milliseconds where node takes seconds.
  QF_SKIP_ON_WEB("node's file system, seen from wasm, sets no file time right");
  const EditCase& c = GetParam();
  rewrite(withId(c.id), std::chrono::seconds(c.shiftSeconds));
  Status s = load();
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(markerId(), c.expectedId) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, SceneReloadEdit, ::testing::ValuesIn(kEdits), qf::test::CaseName{});

struct BreakCase {
  const char* what;
  const char* text;  // the scene file now, or nullptr once it is removed
  const char* expected;
};

const BreakCase kBreaks[] = {
    {"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Spiner"}]}]})",
     "assets/scenes/Main.json /objects/0/components/0/type: unknown component type \"Spiner\""},
    {"reference to nothing", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"own": "B"}}]}]})",
     "assets/scenes/Main.json /objects/0/components/0/fields/own: no object \"B\" at the top of the scene"},
    {"parse error", "{\"objects\": [", "assets/scenes/Main.json: parse error at line 1, column 14: syntax error while parsing value - "
                                         "unexpected end of input; expected '[', '{', or a literal"},
    {"removed", nullptr, "assets/scenes/Main.json: no such file"},
};

class SceneReloadBreak : public SceneReload, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(SceneReloadBreak, FileThatWentBadFailsLikeAnyBadFileAndKeepsNoOldPlan) {
  const BreakCase& c = GetParam();
  if (c.text) {
    rewrite(c.text, std::chrono::seconds(3));
  } else {
    std::filesystem::remove(file);
  }
  const int awakeBefore = Holder::awakeCalls;
  const std::size_t liveBefore = Object::liveCount();
  Status s = load();
  EXPECT_EQ(s.ok() ? std::string("loaded") : s.error(), c.expected) << c.what;
  // Reported before the current scene was touched; nothing of the bad file was made or woke.
  EXPECT_NE(world.scene().find("Canvas/panel"), nullptr);
  EXPECT_EQ(world.scene().find("A"), nullptr);
  EXPECT_EQ(Holder::awakeCalls, awakeBefore);
  EXPECT_LE(Object::liveCount(), liveBefore);

  // Asked for during a frame, as the game does: the program stops with status 2.
  world.engine.scenes().load("Main");
  world.step();
  EXPECT_TRUE(world.engine.quitRequested());
  EXPECT_EQ(world.engine.exitCode(), 2);

  // Repaired with the very size and time of the first load: had the old plan been kept, it
  // would build marker 42.
  rewrite(withId("43"), std::chrono::seconds(0));
  Status repaired = load();
  ASSERT_TRUE(repaired.ok()) << repaired.error();
  EXPECT_EQ(markerId(), 43);
}

INSTANTIATE_TEST_SUITE_P(Table, SceneReloadBreak, ::testing::ValuesIn(kBreaks), qf::test::CaseName{});

}  // namespace
}  // namespace qf::test
