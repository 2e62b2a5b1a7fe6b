// The UI drawn for real: a panel with a label, a slider and a part-filled gauge in a hidden
// window (xvfb), saved as PNG under ui-output/ and checked pixel by pixel where the widgets are.
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/render/OverlayList.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiTypes.h"
#include "support/Png.h"
#include "support/TestWorld.h"
#include "support/OutputDir.h"

namespace qf::test {
namespace {

// A pixel as a vector, at a UI point.
glm::ivec3 at(const Picture& shot, glm::vec2 p) {
  const Rgb c = shot.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  return {c.r, c.g, c.b};
}

bool near(glm::ivec3 a, const Color& c, int tolerance = 12) {
  const glm::ivec3 b(static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f), static_cast<int>(c.b * 255.0f + 0.5f));
  const glm::ivec3 d = glm::abs(a - b);
  return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

GameObject& rect(Scene& s, GameObject& parent, const char* name, glm::vec2 pos, glm::vec2 size) {
  GameObject& o = s.createObject(name, &parent);
  RectTransform& rt = o.addComponent<RectTransform>();
  rt.setSizeDelta(size);
  rt.setAnchoredPosition(pos);
  return o;
}

TEST(UiScreenshot, PanelWithLabelSliderAndGauge) {
  registerUiTypes();
  auto window = Window::create(WindowDesc{.width = 432, .height = 936, .hidden = true, .vsync = false});
  ASSERT_TRUE(window.ok()) << window.error();
  {
    TestWorld w(EngineDesc{.headless = false});
    w.engine.addModule<UiModule>();  // before the renderer: it fills the overlay the renderer draws
    w.engine.addModule<OverlayList>();
    Renderer& renderer = w.engine.addModule<Renderer>(*window.value(), RendererDesc{.present = false});

    const Color panelColor{0.12f, 0.14f, 0.30f, 1.0f};
    const Color sliderBack{0.05f, 0.05f, 0.08f, 1.0f};
    const Color sliderFill{0.20f, 0.85f, 0.35f, 1.0f};
    const Color gaugeColor{0.95f, 0.30f, 0.60f, 1.0f};
    GameObject *bar = nullptr, *gauge = nullptr, *label = nullptr;
    w.load([&](Scene& s) {
      GameObject& canvas = s.createObject("Canvas");
      canvas.addComponent<Canvas>();
      GameObject& panel = rect(s, canvas, "panelScore2", {0, 100}, {900, 1100});
      Image& bg = panel.addComponent<Image>();
      bg.color = panelColor;
      bg.shape = ImageShape::Rounded;
      bg.cornerRadius = 60;
      label = &rect(s, panel, "scoreText", {0, 350}, {800, 200});
      Text& t = label->addComponent<Text>();
      t.setText("SCORE 1234");
      t.fontSize = 120;
      t.bold = true;
      t.outline = true;
      t.outlineWidth = 6;
      bar = &rect(s, panel, "slider", {0, 0}, {700, 80});
      Slider& sl = bar->addComponent<Slider>();
      sl.color = sliderFill;
      sl.backgroundColor = sliderBack;
      sl.setValue(0.6f);
      gauge = &rect(s, panel, "imgEncre", {0, -300}, {700, 120});
      Image& g = gauge->addComponent<Image>();
      g.color = gaugeColor;
      g.shape = ImageShape::Rounded;
      g.cornerRadius = 30;
      g.setFillAmount(0.35f);
    });
    w.step(2);

    const std::filesystem::path path = test::outputDir() / "UiScreenshot.png";
    const Status st = renderer.saveScreenshot(path);
    ASSERT_TRUE(st.ok()) << st.error();
    const Picture shot = loadPng(path);
    ASSERT_GT(shot.width, 0);

    // The frame may be drawn at another size than the UI's; map UI pixels onto the image.
    const glm::vec2 frame = UiModule::screenSizeOf(w.engine);
    const glm::vec2 k(static_cast<float>(shot.width) / frame.x, static_cast<float>(shot.height) / frame.y);
    auto px = [&](const GameObject& o, float fx, float fy) {
      const ScreenRect r = o.getComponent<RectTransform>()->screenRect();
      return (r.min + (r.max - r.min) * glm::vec2(fx, fy)) * k;
    };
    EXPECT_TRUE(near(at(shot, px(*bar, 0.3f, 0.5f)), sliderFill)) << "slider fill";
    EXPECT_TRUE(near(at(shot, px(*bar, 0.8f, 0.5f)), sliderBack)) << "slider background";
    EXPECT_TRUE(near(at(shot, px(*gauge, 0.2f, 0.5f)), gaugeColor)) << "gauge filled part";
    EXPECT_TRUE(near(at(shot, px(*gauge, 0.6f, 0.5f)), panelColor)) << "gauge beyond the fill shows the panel";
    // The label drew glyphs: its box holds pixels far from the panel colour.
    int inked = 0;
    for (float fx = 0.05f; fx < 0.95f; fx += 0.01f)
      if (!near(at(shot, px(*label, fx, 0.5f)), panelColor, 40)) ++inked;
    EXPECT_GT(inked, 10);
  }
}

}  // namespace
}  // namespace qf::test
