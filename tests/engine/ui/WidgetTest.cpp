// Canvas scaling and rect layout, fill and slider clamping, buttons, and what the UI draws.
#include <cmath>
#include <limits>

#include "UiFixture.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace qf::test {
namespace {

using Layout = UiWorld;
using Widgets = UiWorld;

TEST(CanvasScale, ReferenceResolutionScalesToTheFrame) {
  Canvas c;
  struct Case {
    glm::vec2 screen;
    float match;
    float scale;
  };
  const Case cases[] = {
      {{1080, 1920}, 0.0f, 1.0f},
      {{432, 936}, 0.0f, 0.4f},                         // a 9:19.5 phone: width decides
      {{432, 936}, 1.0f, 936.0f / 1920.0f},             // height decides
      {{540, 1920}, 0.5f, std::sqrt(0.5f * 1.0f)},      // log blend of 0.5 and 1
      {{0, 0}, 0.0f, 1.0f},                             // degenerate frame
  };
  for (const Case& k : cases) {
    c.matchWidthOrHeight = k.match;
    EXPECT_NEAR(c.scaleFactorFor(k.screen), k.scale, 1e-5f) << k.screen.x << "x" << k.screen.y << " match " << k.match;
  }
  // The same frame asked again after the reference changed: the factor follows its inputs.
  c.matchWidthOrHeight = 0.5f;
  EXPECT_NEAR(c.scaleFactorFor({540, 1920}), std::sqrt(0.5f), 1e-5f);
  c.referenceResolution = {540, 960};
  EXPECT_NEAR(c.scaleFactorFor({540, 1920}), std::sqrt(2.0f), 1e-5f);
}

TEST_F(Layout, AnchorsPivotAndSizeGiveTheScreenRect) {
  GameObject *corner = nullptr, *bar = nullptr, *inner = nullptr;
  w.load([&](Scene& s) {
    GameObject& c = canvas(s);
    corner = &rect(s, c, "corner", {20, -20}, {200, 100});
    auto* rt = corner->getComponent<RectTransform>();
    rt->setAnchors({0, 1}, {0, 1});  // top left
    rt->setPivot({0, 1});
    bar = &rect(s, c, "bar", {0, 50}, {-100, 80});
    bar->getComponent<RectTransform>()->setAnchors({0, 0}, {1, 0});  // stretched along the bottom
    inner = &rect(s, *bar, "inner", {0, 0}, {40, 40});
    inner->getComponent<RectTransform>()->setAnchors({1, 0.5f}, {1, 0.5f});  // right end of the bar
  });
  w.step();
  // Frame 540 x 960, scale 0.5: canvas 1080 x 1920 units.
  const ScreenRect a = corner->getComponent<RectTransform>()->screenRect();
  EXPECT_EQ(a.min, glm::vec2(10, 960 - 10 - 50));
  EXPECT_EQ(a.max, glm::vec2(110, 950));
  const RectTransform& b = *bar->getComponent<RectTransform>();
  EXPECT_EQ(b.size(), glm::vec2(980, 80));
  EXPECT_EQ(b.screenRect().min, glm::vec2(25, 5));
  EXPECT_EQ(b.screenRect().max, glm::vec2(515, 45));
  const ScreenRect c = inner->getComponent<RectTransform>()->screenRect();
  EXPECT_EQ(c.min, glm::vec2(505, 15));
  EXPECT_EQ(c.max, glm::vec2(525, 35));

  // A new frame size re-lays out: the stretched bar follows the width.
  ui->setScreenSize(glm::vec2(1080, 2400));
  w.step();
  EXPECT_EQ(b.screenRect().max.x, 1030.0f);
}

TEST_F(Layout, AMoveThroughTheTransformIsReadBackNotUndone) {
  GameObject *knobBase = nullptr, *knob = nullptr;
  w.load([&](Scene& s) {
    GameObject& c = canvas(s);
    knobBase = &rect(s, c, "Background", {0, 0}, {300, 300});
    knob = &rect(s, *knobBase, "Handle", {0, 0}, {100, 100});
  });
  w.step();
  // The joystick puts its base under the finger in world (= screen pixel) coordinates.
  knobBase->transform().setPosition({100, 200, 0});
  w.step(2);
  RectTransform& base = *knobBase->getComponent<RectTransform>();
  EXPECT_EQ(base.screenRect().min, glm::vec2(100 - 75, 200 - 75));
  EXPECT_EQ(base.anchoredPosition(), glm::vec2((100 - 270) * 2, (200 - 480) * 2));
  // The knob moves by its anchored position, relative to the base.
  knob->getComponent<RectTransform>()->setAnchoredPosition({60, 0});
  EXPECT_EQ(knob->transform().position(), glm::vec3(130, 200, 0));
  // Rects read straight after a move, before any layout, are the new place's, the child's too.
  const ScreenRect knobAt = knob->getComponent<RectTransform>()->screenRect();
  EXPECT_EQ(knobAt.min, glm::vec2(130 - 25, 200 - 25));
  knobBase->transform().setPosition({300, 400, 0});
  EXPECT_EQ(base.screenRect().min, glm::vec2(300 - 75, 400 - 75));
  EXPECT_EQ(knob->getComponent<RectTransform>()->screenRect().min, glm::vec2(330 - 25, 400 - 25));
}

TEST_F(Widgets, FillAndSliderValuesStayWithinZeroAndOne) {
  Image img;
  Slider slider;
  struct Case {
    float in;
    float out;
  };
  const Case cases[] = {{0.35f, 0.35f}, {-0.2f, 0.0f}, {1.5f, 1.0f}, {1.0000001f, 1.0f},
                        {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f}};
  for (const Case& c : cases) {
    img.setFillAmount(c.in);
    slider.setValue(c.in);
    EXPECT_EQ(img.fillAmount(), c.out) << c.in;
    EXPECT_EQ(slider.value(), c.out) << c.in;
  }
  // A scene file writes the field as it stands; reads still clamp.
  const TypeInfo* info = TypeRegistry::global().find("Image");
  ASSERT_NE(info, nullptr);
  *static_cast<float*>(info->schema.field("fillAmount")->in(static_cast<Component*>(&img))) = 3.0f;
  EXPECT_EQ(img.fillAmount(), 1.0f);
}

TEST_F(Widgets, PanelDrawsInOrderWithPixelSizes) {
  GameObject* panel = nullptr;
  w.load([&](Scene& s) {
    GameObject& c = canvas(s);
    panel = &rect(s, c, "panel", {0, 0}, {800, 600});
    Image& bg = panel->addComponent<Image>();
    bg.shape = ImageShape::Rounded;
    bg.cornerRadius = 40;
    GameObject& label = rect(s, *panel, "label", {0, 200}, {700, 100});
    Text& t = label.addComponent<Text>();
    t.setText("SCORE");
    t.fontSize = 80;
    t.outline = true;
    GameObject& bar = rect(s, *panel, "bar", {0, 0}, {600, 60});
    bar.addComponent<Slider>().setValue(0.25f);
    GameObject& gauge = rect(s, *panel, "gauge", {0, -200}, {600, 60});
    gauge.addComponent<Image>().setFillAmount(1.7f);
  });
  w.step();
  const auto& cmds = overlay->commands();
  ASSERT_EQ(cmds.size(), 5u);  // panel, label, slider back + fill, gauge
  const auto& bg = std::get<OverlayRect>(cmds[0]);
  EXPECT_EQ(bg.shape, OverlayShape::Rounded);
  EXPECT_EQ(bg.cornerRadius, 20.0f);
  EXPECT_EQ(bg.min, glm::vec2(270 - 200, 480 - 150));
  const auto& label = std::get<OverlayText>(cmds[1]);
  EXPECT_EQ(label.text, "SCORE");
  EXPECT_EQ(label.fontSize, 40.0f);
  EXPECT_GT(label.outlineWidth, 0.0f);
  EXPECT_EQ(std::get<OverlayRect>(cmds[2]).fill, 1.0f);
  EXPECT_EQ(std::get<OverlayRect>(cmds[3]).fill, 0.25f);
  EXPECT_EQ(std::get<OverlayRect>(cmds[4]).fill, 1.0f);

  panel->setActive(false);
  w.step();
  EXPECT_TRUE(overlay->commands().empty());
}

struct Shop : Behaviour {
  int bought = 0;
  int lastAmount = 0;
  void buy() { ++bought; }
  void buyMany(int n) { lastAmount = n; }
  static void describe(SchemaBuilder<Shop>& s) { s.op("buy", &Shop::buy).op("buyMany", &Shop::buyMany); }
};

TEST_F(Widgets, ButtonClickInvokesTheNamedOperation) {
  TypeRegistry::global().add<Shop>("UiTestShop");
  GameObject *shopObj = nullptr, *buyObj = nullptr, *manyObj = nullptr;
  w.load([&](Scene& s) {
    shopObj = &s.createObject("panelSkin");
    shopObj->addComponent<Shop>();
    GameObject& c = canvas(s);
    buyObj = &rect(s, c, "buy", {0, 0}, {300, 150});
    buyObj->addComponent<Image>();
    Button& b = buyObj->addComponent<Button>();
    b.target = Ref<GameObject>(shopObj);
    b.operation = "buy";
    manyObj = &rect(s, c, "many", {0, 400}, {300, 150});
    manyObj->addComponent<Image>();
    Button& m = manyObj->addComponent<Button>();
    m.target = Ref<GameObject>(shopObj);
    m.component = "UiTestShop";
    m.operation = "buyMany";
    m.argument = "12";
  });
  Shop& shop = *shopObj->getComponent<Shop>();
  const glm::vec2 centre{270, 480};
  w.step();
  press(centre);
  press(centre + glm::vec2(20, 10), PointerPhase::Drag);
  press(centre + glm::vec2(20, 10), PointerPhase::Up);
  w.step();
  EXPECT_EQ(shop.bought, 1);

  // Released off the button: no click.
  press(centre);
  press(centre + glm::vec2(0, 150), PointerPhase::Up);
  w.step();
  EXPECT_EQ(shop.bought, 1);

  const glm::vec2 many = centre + glm::vec2(0, 200);
  press(many);
  press(many, PointerPhase::Up);
  w.step();
  EXPECT_EQ(shop.lastAmount, 12);

  // A button wired to an operation nobody has reports it and calls nothing.
  buyObj->getComponent<Button>()->operation = "sell";
  EXPECT_FALSE(buyObj->getComponent<Button>()->click());
  EXPECT_EQ(shop.bought, 1);
}

TEST_F(Widgets, TemplateCopiesKeepTheirLayoutUnderTheNewParent) {
  GameObject *panel = nullptr;
  w.load([&](Scene& s) {
    GameObject& c = canvas(s);
    panel = &rect(s, c, "canvasPanel", {0, 0}, {1080, 1920});
  });
  // A "+1" label template lives outside the running scene.
  Scene library("Templates");
  GameObject& tpl = library.createObject("pointPf");
  RectTransform& rt = tpl.addComponent<RectTransform>();
  rt.setSizeDelta({200, 100});
  rt.setAnchoredPosition({0, 300});
  tpl.addComponent<Text>().setText("+1");
  GameObject& copy = w.scene().instantiate(tpl, panel);
  // Moved along x in world units right after the copy, as point labels are.
  glm::vec3 p = copy.transform().position();
  copy.transform().setPosition(p + glm::vec3(30, 0, 0));
  w.step();
  const ScreenRect r = copy.getComponent<RectTransform>()->screenRect();
  EXPECT_EQ(r.min, glm::vec2(270 + 30 - 50, 480 + 150 - 25));
}

}  // namespace
}  // namespace qf::test
