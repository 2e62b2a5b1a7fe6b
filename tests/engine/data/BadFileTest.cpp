// Bad scene and template files: each gives one line naming the file, the JSON pointer and what
// was expected, and nothing of the file is created.
#include <gtest/gtest.h>

#include "AssetFolder.h"
#include "DataTestTypes.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TemplateLibrary.h"
#include "support/TestWorld.h"
#include "support/CaseName.h"

namespace qf::test {
namespace {

// Feeds broken asset files to the loader and compares the error with the expected text, character
// for character. A row gives a Plaque template, a Bad scene and the message; BadFiles writes both
// to a fresh folder, installs the templates, then loads the scene, and takes the error from
// whichever step failed. Around these steps it counts live objects and Holder::awake calls to show
// that the failure left nothing behind. A last test loads a scene with duplicate names that must
// succeed.
struct BadCase {
  const char* what;
  const char* plaque;  // assets/templates/Plaque.json, or nullptr
  const char* scene;   // assets/scenes/Bad.json, or nullptr for a missing file
  // Compared with the whole error, so a change of wording or pointer in the loader breaks the row.
  const char* expected;
};

// A small valid template most rows refer to.
constexpr const char* kPlaque = R"({"children": [{"name": "Anim", "components": [{"type": "Marker"}]}]})";

// One object with a Holder whose fields are `fields`.
std::string holderScene(const std::string& fields) {
  // `fields` is pasted in as raw JSON, braces included. A comes first and P second, so faults in
  // the Holder are reported under /objects/1/components/0/fields. A supplies the reference
  // targets: two children named Gem for the ambiguous path, and Solo, which carries an OtherMarker
  // but no Marker.
  return R"({"objects": [{"name": "A", "children": [{"name": "Gem"}, {"name": "Gem"}, {"name": "Solo", "components": [{"type": "OtherMarker"}]}]},
                         {"name": "P", "components": [{"type": "Holder", "fields": )" +
         fields + "}]}]}";
}

const std::string kUnknownType = R"({"objects": [{"name": "A", "components": [{"type": "Spiner"}]}]})";
const std::string kUnknownField = holderScene(R"({"sped": 3})");
const std::string kWrongKind = holderScene(R"({"speed": "fast"})");
// count is an int, so 1.5 must be refused, not rounded.
const std::string kNotInt = holderScene(R"({"count": 1.5})");
const std::string kShortVector = holderScene(R"({"offset": [1, 2]})");
const std::string kBadEnum = holderScene(R"({"hue": "PURPLE"})");
// Item 0 is good and item 1 is text, so the pointer has to end in numbers/1.
const std::string kBadArrayItem = holderScene(R"({"numbers": [1, "two"]})");
// The message names the first step of the path that fails: nothing at the top is called Canvas, so
// panelScore2 does not appear in it.
const std::string kRefNowhere = holderScene(R"({"own": "Canvas/panelScore2"})");
// A and Solo are found but Deep is not, so the message names Solo as the place where the search
// stopped.
const std::string kRefNowhereDeep = holderScene(R"({"path": [{"marker": "A/Solo/Deep"}]})");
const std::string kRefWrongComponent = holderScene(R"({"marker": "A/Solo#OtherMarker"})");
// Without a "#Type" the component is taken from the field's own type: marker is a Ref<Marker>, and
// Solo has none.
const std::string kRefNoComponent = holderScene(R"({"marker": "A/Solo"})");
const std::string kRefUnknownComponent = holderScene(R"({"marker": "A/Solo#Markr"})");
const std::string kDuplicateNames = holderScene(R"({"own": "A/Gem"})");
const std::string kUnknownTemplate = holderScene(R"({"outside": "template:Plak"})");
// kPlaque has a child Anim, so the template itself is found and the path fails on the extra m.
const std::string kTemplateChildMissing = holderScene(R"({"outside": "template:Plaque/Animm"})");
const std::string kUnknownResource = holderScene(R"({"mesh": "testmesh:torus"})");
// The part before the colon must match the kind of the field's type, which is testmesh for a
// TestMesh.
const std::string kWrongResourceKind = holderScene(R"({"mesh": "material:skyMat"})");
// Solo does carry an OtherMarker; the fault is that own refers to an object, where a component
// suffix has no meaning.
const std::string kObjectRefWithType = holderScene(R"({"own": "A/Solo#OtherMarker"})");
const std::string kUnknownKey = R"({"objects": [{"name": "A", "colour": 3}]})";
// One past the highest layer, 31.
const std::string kBadLayer = R"({"objects": [{"name": "A", "layer": 32}]})";
const std::string kNoName = R"({"objects": [{"tag": "x"}]})";
// Three numbers would be euler angles and four a quaternion; two fit neither form.
const std::string kBadRotation = R"({"objects": [{"name": "A", "transform": {"rotation": [1, 2]}}]})";
// A JSON pointer writes ~ as ~0 and / as ~1, so this key reads pos~1i~0tion in the pointer but
// stays as written in the quoted part of the message.
const std::string kKeyToEscape = R"({"objects": [{"name": "A"}, {"name": "B", "transform": {"pos/i~tion": [1, 2, 3]}}]})";
// On the second line the comma after "A" is at column 15, so the brace that follows it is the
// unexpected token at column 16.
const std::string kParse = "{\"objects\": [\n  {\"name\": \"A\",}\n]}";

// Rows hold bare c_str() pointers, so the strings must be defined above the table: globals of one
// source file that are built at run time are built in order of definition. The last rows put the
// fault in the template and pair it with an empty scene, which is not loaded because installing
// the templates fails first.
const BadCase kCases[] = {
    {"unknown type", kPlaque, kUnknownType.c_str(),
     "assets/scenes/Bad.json /objects/0/components/0/type: unknown component type \"Spiner\""},
    {"unknown field", kPlaque, kUnknownField.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/sped: unknown field \"sped\" of Holder"},
    {"wrong kind of value", kPlaque, kWrongKind.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/speed: expected a number, got text"},
    {"fraction for an integer", kPlaque, kNotInt.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/count: expected an integer, got a number"},
    {"short vector", kPlaque, kShortVector.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/offset: expected an array of 3 numbers, got an array"},
    {"unknown enum name", kPlaque, kBadEnum.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/hue: unknown value \"PURPLE\", expected one of GREEN, RED, BLUE"},
    {"bad array element", kPlaque, kBadArrayItem.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/numbers/1: expected an integer, got text"},
    {"reference to nothing", kPlaque, kRefNowhere.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/own: no object \"Canvas\" at the top of the scene"},
    {"reference to nothing deep inside a struct", kPlaque, kRefNowhereDeep.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/path/0/marker: no object \"Deep\" under Solo"},
    {"reference to the wrong component type", kPlaque, kRefWrongComponent.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/marker: OtherMarker on Solo is not a Marker"},
    {"reference to an object without the component", kPlaque, kRefNoComponent.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/marker: no Marker on Solo"},
    {"reference naming an unknown component type", kPlaque, kRefUnknownComponent.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/marker: unknown component type \"Markr\""},
    {"object reference naming a component", kPlaque, kObjectRefWithType.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/own: a reference to an object takes no \"#Component\": "
     "\"A/Solo#OtherMarker\""},
    {"duplicate sibling names on a path", kPlaque, kDuplicateNames.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/own: two objects named \"Gem\" under A: the path "
     "\"A/Gem\" is ambiguous"},
    {"unknown template", kPlaque, kUnknownTemplate.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/outside: no template \"Plak\""},
    {"missing object of a template", kPlaque, kTemplateChildMissing.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/outside: no object \"Animm\" under Plaque"},
    {"unknown resource", kPlaque, kUnknownResource.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/mesh: no mesh \"torus\""},
    {"resource of another kind", kPlaque, kWrongResourceKind.c_str(),
     "assets/scenes/Bad.json /objects/1/components/0/fields/mesh: expected \"testmesh:NAME\", got \"material:skyMat\""},
    {"unknown object key", kPlaque, kUnknownKey.c_str(),
     "assets/scenes/Bad.json /objects/0/colour: unknown key \"colour\", expected name, tag, layer, active, transform, "
     "components or children"},
    {"layer out of range", kPlaque, kBadLayer.c_str(), "assets/scenes/Bad.json /objects/0/layer: expected a layer from 0 to 31, got 32"},
    {"object without a name", kPlaque, kNoName.c_str(), "assets/scenes/Bad.json /objects/0: expected a \"name\""},
    {"rotation of two numbers", kPlaque, kBadRotation.c_str(),
     "assets/scenes/Bad.json /objects/0/transform/rotation: expected [x, y, z] euler degrees or an [x, y, z, w] "
     "quaternion, got an array"},
    {"key with a slash and a tilde", kPlaque, kKeyToEscape.c_str(),
     "assets/scenes/Bad.json /objects/1/transform/pos~1i~0tion: unknown key \"pos/i~tion\", expected position, rotation or scale"},
    {"missing file", kPlaque, nullptr, "assets/scenes/Bad.json: no such file"},
    {"parse error", kPlaque, kParse.c_str(),
     "assets/scenes/Bad.json: parse error at line 2, column 16: syntax error while parsing object key - unexpected '}'; "
     "expected string literal"},
    {"bad reference inside a template", R"({"components": [{"type": "Marker"}, {"type": "OtherMarker"},
        {"type": "Holder", "fields": {"own": "Anim"}}]})",
     R"({"objects": []})", "assets/templates/Plaque.json /components/2/fields/own: no object \"Anim\" under Plaque"},
    {"template referring to a missing template", R"({"components": [{"type": "Holder", "fields": {"outside": "template:Nope"}}]})",
     R"({"objects": []})", "assets/templates/Plaque.json /components/0/fields/outside: no template \"Nope\""},
    {"number beyond a double in a template", R"({"transform": {"position": [0, 1e309, 0]}})", R"({"objects": []})",
     "assets/templates/Plaque.json /transform/position/1: expected a number a double can hold; number overflow parsing '1e309'"},
    {"number beyond a float in a template", R"({"components": [{"type": "Marker"}], "transform": {"scale": [3e39, 1, 1]}})",
     R"({"objects": []})", "assets/templates/Plaque.json /transform/scale/0: expected a number from -3.4e38 to 3.4e38, got 3e+39"},
    {"parse error in a template", "{\"name\": \"Plaque\"\n\"children\": []}", R"({"objects": []})",
     "assets/templates/Plaque.json: parse error at line 2, column 10: syntax error while parsing object - unexpected "
     "string literal; expected '}'"},
};

class BadFiles : public ::testing::TestWithParam<BadCase> {
 protected:
  // Runs before every row, so the same names are registered repeatedly when the rows share a
  // process.
  void SetUp() override { registerDataTestTypes(); }
};

TEST_P(BadFiles, GiveOneClearLineAndCreateNothing) {
  const BadCase& c = GetParam();
  TestWorld w;
  // The scene that must outlive the failed load; its object is looked up again at the end.
  w.load([](Scene& s) { s.createObject("Before"); }, "Good");
  AssetFolder assets;
  if (c.plaque) assets.write("templates/Plaque.json", c.plaque);
  // A null scene writes no file, which is how the "no such file" row comes about.
  if (c.scene) assets.write("scenes/Bad.json", c.scene);

  // Loaded the way the program does: templates first, then the scene.
  std::string error;
  // Taken after the first scene is up, so its objects are part of the baseline.
  const std::size_t liveBeforeTemplates = Object::liveCount();
  Result<std::shared_ptr<SceneLoader>> loader = installSceneFiles(w.engine, assets.root());
  // The counter is static and runs on from earlier tests, so only the difference across the load
  // counts.
  const int awakeBefore = Holder::awakeCalls;
  // Counted again after the install: when the templates are good, whatever objects they keep alive
  // belong to the baseline for the scene load.
  const std::size_t liveBefore = Object::liveCount();
  if (!loader) {
    error = loader.error();
    EXPECT_EQ(liveBefore, liveBeforeTemplates) << "a bad template leaves no library behind";
  } else if (Status s = w.engine.scenes().loadNow("Bad"); !s) {
    error = s.error();
  }
  // If neither step fails, error is still empty and the row fails here.
  EXPECT_EQ(error, c.expected) << c.what;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  // The file failed before the current scene was touched; nothing staged survives or woke.
  EXPECT_NE(w.scene().find("Before"), nullptr);
  EXPECT_EQ(Holder::awakeCalls, awakeBefore);
  // With bad templates no load took place and this holds trivially; the check inside the branch
  // above covers that case.
  EXPECT_EQ(Object::liveCount(), liveBefore);
}

INSTANTIATE_TEST_SUITE_P(Table, BadFiles, ::testing::ValuesIn(kCases), qf::test::CaseName{});

TEST(GoodFiles, DuplicateSiblingNamesAreFineWhereNoPathNeedsThem) {
  registerDataTestTypes();
  TestWorld w;
  AssetFolder assets;
  // A still has its two Gems, but the path A/Solo does not pass through either name. The null
  // marker shows that a reference may be left empty explicitly.
  assets.write("scenes/Ok.json", holderScene(R"({"own": "A/Solo", "marker": null})"));
  ASSERT_TRUE(installSceneFiles(w.engine, assets.root()).ok());
  Status s = w.engine.scenes().loadNow("Ok");
  ASSERT_TRUE(s.ok()) << s.error();
  // Both Gems and Solo were created; duplicates are not merged.
  EXPECT_EQ(w.scene().find("A")->childCount(), 3u);
}

}  // namespace
}  // namespace qf::test
