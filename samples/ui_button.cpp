// A canvas with a button that calls an operation by name when a press and release land on it:
// pointer events are routed to the element under the finger, headless as in a window.
// Run it: build/release/samples/ui_button
#include <cstdio>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiTypes.h"

namespace {

// What the button drives: an operation the schema names, as a scene file would wire it.
class Shop : public qf::Behaviour {
 public:
  int bought = 0;
  void buy() { std::printf("bought one (%d)\n", ++bought); }
  static void describe(qf::SchemaBuilder<Shop>& s) { s.op("buy", &Shop::buy); }
};

}  // namespace

int main() {
  qf::registerUiTypes();
  qf::TypeRegistry::global().add<Shop>("SampleShop");
  qf::Engine engine(qf::EngineDesc{.headless = true});
  qf::UiModule& ui = engine.addModule<qf::UiModule>();
  Shop* shop = nullptr;
  engine.scenes().registerScene("Shop", [&](qf::Scene& s) {
    qf::GameObject& canvas = s.createObject("Canvas");
    canvas.addComponent<qf::Canvas>();  // lays out a 1080 x 1920 virtual screen on the frame
    qf::GameObject& button = s.createObject("Buy", &canvas);
    qf::RectTransform& rect = button.addComponent<qf::RectTransform>();
    rect.setSizeDelta({400, 200});  // centred on the screen
    button.addComponent<qf::Image>();
    shop = &button.addComponent<Shop>();
    qf::Button& b = button.addComponent<qf::Button>();
    b.target = qf::Ref<qf::GameObject>(&button);
    b.component = "SampleShop";
    b.operation = "buy";
    return qf::Status{};
  });
  if (!engine.scenes().loadNow("Shop")) return 2;
  engine.step(1.0f / 60.0f);  // the first layout
  // Frame pixels (origin bottom left): the centre of the headless 432 x 936 frame, then a corner.
  for (glm::vec2 at : {glm::vec2(216, 468), glm::vec2(10, 10)}) {
    ui.pushPointer({.phase = qf::PointerPhase::Down, .position = at});
    engine.step(1.0f / 60.0f);
    ui.pushPointer({.phase = qf::PointerPhase::Up, .position = at});
    engine.step(1.0f / 60.0f);
  }
  std::printf("presses on the button bought %d, the one beside it nothing\n", shop->bought);
  return shop->bought == 1 ? 0 : 1;
}
