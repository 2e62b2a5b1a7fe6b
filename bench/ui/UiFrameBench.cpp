// UI benchmark: the game's screen interface (score and level labels, progress slider, ink
// gauge, upgrade panel with its button and slider, joystick area with base and knob) plus 30
// "+1" point labels alive at once, on a 432 x 936 frame. One iteration is one headless engine
// frame: layout twice, a drag routed to the joystick area, and the overlay list filled. No
// budget is set; it shows the UI's share of a 16.7 ms frame.
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/OverlayList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiTypes.h"

namespace {

using namespace qf;

struct PadStub : Behaviour {
  int drags = 0;
  void onPointerDrag(const PointerEvent&) override { ++drags; }
};

GameObject& rect(Scene& s, GameObject& parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
  GameObject& o = s.createObject(name, &parent);
  RectTransform& rt = o.addComponent<RectTransform>();
  rt.setSizeDelta(size);
  rt.setAnchoredPosition(pos);
  return o;
}

void BM_UiFrame(benchmark::State& state) {
  registerUiTypes();
  Engine engine;
  UiModule& ui = engine.addModule<UiModule>();
  engine.addModule<OverlayList>();
  ui.setScreenSize(glm::vec2(432.0f, 936.0f));
  engine.scenes().registerScene("Bench", [](Scene& s) {
    GameObject& canvas = s.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& pad = rect(s, canvas, "touchArea", {0, 0}, {1080, 2340});
    pad.addComponent<Image>().color = Color{0, 0, 0, 0};
    pad.addComponent<PadStub>();
    GameObject& base = rect(s, pad, "Background", {0, -600}, {300, 300});
    base.addComponent<Image>().shape = ImageShape::Circle;
    base.getComponent<Image>()->raycastTarget = false;
    GameObject& knob = rect(s, base, "Handle", {0, 0}, {120, 120});
    knob.addComponent<Image>().shape = ImageShape::Circle;
    knob.getComponent<Image>()->raycastTarget = false;
    for (int i = 0; i < 4; ++i) rect(s, canvas, "label" + std::to_string(i), {0, 1000.0f - 100.0f * i}, {600, 90}).addComponent<Text>().setText("12345");
    rect(s, canvas, "slider", {0, 850}, {800, 40}).addComponent<Slider>().setValue(0.4f);
    rect(s, canvas, "imgEncre", {-400, 0}, {60, 600}).addComponent<Image>().setFillAmount(0.5f);
    GameObject& panel = rect(s, canvas, "panelSkin", {0, -200}, {900, 700});
    panel.addComponent<Image>();
    rect(s, panel, "textPower", {0, 200}, {700, 100}).addComponent<Text>().setText("800");
    rect(s, panel, "textAmount", {0, 100}, {700, 100}).addComponent<Text>().setText("1000");
    rect(s, panel, "sliderLevelup", {0, 0}, {700, 50}).addComponent<Slider>().setValue(0.3f);
    GameObject& buy = rect(s, panel, "buy", {0, -200}, {400, 150});
    buy.addComponent<Image>();
    buy.addComponent<Button>().operation = "increasePower";
    GameObject& points = rect(s, canvas, "canvasPanel", {0, 0}, {1080, 2340});
    for (int i = 0; i < 30; ++i) rect(s, points, "pointPf", {30.0f * i - 450, 300}, {200, 100}).addComponent<Text>().setText("+1");
    return Status{};
  });
  if (!engine.scenes().loadNow("Bench").ok()) {
    state.SkipWithError("scene did not load");
    return;
  }
  ui.pushPointer({PointerPhase::Down, {216, 300}, 0});
  engine.step(1.0f / 60.0f);
  float x = 216.0f;
  for (auto _ : state) {
    x = x > 400.0f ? 30.0f : x + 1.0f;
    ui.pushPointer({PointerPhase::Drag, {x, 300}, 0});
    engine.step(1.0f / 60.0f);
  }
  state.counters["commands"] = static_cast<double>(engine.module<OverlayList>()->commands().size());
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
