// UI objects written in a template file load through the Schema and work once copied in.
#include "UiFixture.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/JsonFile.h"
#include "engine/data/TemplateLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace qf::test {
namespace {

// Loads a UI panel from JSON text and checks that the copy placed in a scene behaves like one
// built in code. The text is parsed into a TemplateLibrary, the found template is instantiated
// under a canvas, and field values are read back from the copy. A tap on its button must then
// reach this behaviour through the operation name registered in describe(), which the button's
// JSON repeats as a string.
struct Skill : Behaviour {
  int upgrades = 0;
  void increasePower() { ++upgrades; }
  static void describe(SchemaBuilder<Skill>& s) { s.op("increasePower", &Skill::increasePower); }
};

// Two values are out of range on purpose: the slider's 1.4 must load as 1 and the image's
// fillAmount of -1 as 0.
constexpr const char* kPanel = R"({
  "name": "panelSkin",
  "components": [
    {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
    {"type": "Image", "fields": {"color": "#20204080", "raycastTarget": false}},
    {"type": "UiFileTestSkill"}
  ],
  "children": [
    {"name": "textPower", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, 300], "sizeDelta": [600, 120]}},
      {"type": "Text", "fields": {"text": "800", "fontSize": 90, "alignment": "Right", "outline": true}}]},
    {"name": "sliderLevelup", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [700, 60]}},
      {"type": "Slider", "fields": {"value": 1.4, "shape": "Plain"}}]},
    {"name": "buy", "components": [
      {"type": "RectTransform", "fields": {"anchoredPosition": [0, -300], "sizeDelta": [400, 160]}},
      {"type": "Image", "fields": {"shape": "Rounded", "fillAmount": -1}},
      {"type": "Button", "fields": {"target": ".", "operation": "increasePower"}}]}
  ]
})";

using UiFile = UiWorld;

TEST_F(UiFile, TemplatePanelLoadsAndItsButtonWorks) {
  // The name must equal the component type string in kPanel.
  TypeRegistry::global().add<Skill>("UiFileTestSkill");
  std::vector<TemplateSource> sources;
  sources.push_back({"panelSkin", "templates/panelSkin.json", Json::parse(kPanel)});
  auto lib = TemplateLibrary::fromSources(std::move(sources));
  ASSERT_TRUE(lib.ok()) << lib.error();
  const GameObject* tpl = lib.value()->find("panelSkin");
  ASSERT_NE(tpl, nullptr);

  GameObject* panel = nullptr;
  w.load([&](Scene& s) { panel = &s.instantiate(*tpl, &canvas(s)); });
  // Runs one frame so that the layout is done before screenRect() is read.
  w.step();
  const Text& label = *panel->childNamed("textPower")->getComponent<Text>();
  EXPECT_EQ(label.text(), "800");
  EXPECT_EQ(label.alignment, HorizontalAlign::Right);
  EXPECT_EQ(panel->childNamed("sliderLevelup")->getComponent<Slider>()->value(), 1.0f);
  GameObject& buy = *panel->childNamed("buy");
  EXPECT_EQ(buy.getComponent<Image>()->fillAmount(), 0.0f);
  // The "." in the button's JSON resolves to the panel at the template's root, not to the button
  // itself.
  EXPECT_EQ(buy.getComponent<Button>()->target.get(), panel);  // remapped into the copy
  // The stretched panel covers the whole frame.
  const ScreenRect r = panel->getComponent<RectTransform>()->screenRect();
  EXPECT_EQ(r.min, glm::vec2(0, 0));
  EXPECT_EQ(r.max, glm::vec2(540, 960));

  // The button sits 300 canvas units below the centre, which is 150 pixels at scale 0.5, so its
  // centre is at y 330.
  const glm::vec2 at{270, 480 - 150};
  ui->pushPointer({PointerPhase::Down, at, 0});
  ui->pushPointer({PointerPhase::Up, at, 0});
  w.step();
  EXPECT_EQ(panel->getComponent<Skill>()->upgrades, 1);
}

}  // namespace
}  // namespace qf::test
