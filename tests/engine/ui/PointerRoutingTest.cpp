// Pointer presses go to the topmost raycast target under the finger; drags and releases follow
// the press; inactive panels and non-targets take nothing.
#include "UiFixture.h"
#include "engine/input/Input.h"

namespace qf::test {
namespace {

using Routing = UiWorld;

// Canvas 1080 x 1920 units on a 540 x 960 frame: the screen centre is (270, 480) pixels.
constexpr glm::vec2 kCentre{270.0f, 480.0f};

TEST_F(Routing, PressGoesToTheTopmostTargetUnderThePointer) {
  GameObject *back = nullptr, *front = nullptr, *label = nullptr, *panel = nullptr, *child = nullptr;
  w.load([&](Scene& s) {
    GameObject& c = canvas(s);
    back = &target(s, c, "back", {0, 0}, {400, 400});
    front = &target(s, c, "front", {100, 0}, {400, 400});           // later sibling: drawn over back
    label = &target(s, c, "label", {0, 0}, {1000, 1000}, false);    // on top but not a target
    panel = &target(s, c, "panel", {-300, 300}, {200, 200});
    child = &target(s, *panel, "child", {0, 0}, {100, 100});        // a child covers its parent
  });
  struct Case {
    glm::vec2 at;  // canvas units from the centre
    GameObject* expected;
  };
  const Case cases[] = {
      {{-150, 0}, back},    // only back
      {{50, 0}, front},     // overlap: front is drawn later
      {{280, 0}, front},    // only front
      {{-300, 300}, child}, // child over panel
      {{-380, 300}, panel}, // panel outside its child
      {{0, 800}, nullptr},  // only the non-target label
  };
  for (const Case& c : cases) {
    const glm::vec2 p = kCentre + c.at * 0.5f;
    w.step();  // lays out
    EXPECT_EQ(ui->hitTest(p), c.expected) << "at " << c.at.x << "," << c.at.y;
  }
  press(kCentre + glm::vec2(50, 0) * 0.5f);
  w.step();
  EXPECT_EQ(log(*front).phases(), "D");
  EXPECT_EQ(log(*back).phases(), "");
  EXPECT_EQ(log(*label).phases(), "");
}

// A frame without a press keeps the last layout, except when the screen has changed size: the
// frame's behaviours must see the UI where the new screen puts it.
struct CornerReader : Behaviour {
  glm::vec3 seen{0.0f};
  void update() override { seen = transform().position(); }
};

TEST_F(Routing, ANewScreenSizeIsLaidOutBeforeTheFramesUpdates) {
  GameObject* corner = nullptr;
  w.load([&](Scene& s) {
    GameObject& c = canvas(s);
    corner = &rect(s, c, "corner", {0, 0}, {100, 100});
    RectTransform& rt = *corner->getComponent<RectTransform>();
    rt.setAnchors({1, 1}, {1, 1});
    corner->addComponent<CornerReader>();
  });
  w.step(2);
  const glm::vec3 before = corner->getComponent<CornerReader>()->seen;
  ui->setScreenSize(glm::vec2(1080.0f, 960.0f));  // twice as wide: the top right corner moves
  w.step();
  EXPECT_NE(corner->getComponent<CornerReader>()->seen, before);
  EXPECT_EQ(corner->getComponent<CornerReader>()->seen, corner->transform().position()) << "the same as the drawn frame's";
}

TEST_F(Routing, InactivePanelsAndDisabledImagesGetNothing) {
  GameObject *floor = nullptr, *panel = nullptr, *button = nullptr;
  w.load([&](Scene& s) {
    GameObject& c = canvas(s);
    floor = &target(s, c, "floor", {0, 0}, {1080, 1920});
    panel = &rect(s, c, "panel", {0, 0}, {600, 600});
    button = &target(s, *panel, "button", {0, 0}, {300, 300});
  });
  w.step();
  EXPECT_EQ(ui->hitTest(kCentre), button);

  panel->setActive(false);
  press(kCentre);
  press(kCentre, PointerPhase::Up);
  w.step();
  EXPECT_EQ(log(*button).phases(), "");
  EXPECT_EQ(log(*floor).phases(), "DU");  // the press falls through to what is below

  panel->setActive(true);
  button->getComponent<Image>()->setEnabled(false);
  w.step();
  EXPECT_EQ(ui->hitTest(kCentre), floor);
  button->getComponent<Image>()->setEnabled(true);
  w.step();
  EXPECT_EQ(ui->hitTest(kCentre), button);
}

TEST_F(Routing, DragAndReleaseFollowThePressWithScreenPositions) {
  GameObject *pad = nullptr, *other = nullptr;
  w.load([&](Scene& s) {
    GameObject& c = canvas(s);
    pad = &target(s, c, "pad", {0, -400}, {800, 400});
    other = &target(s, c, "other", {0, 400}, {800, 400});
  });
  w.step();
  const glm::vec2 down = kCentre + glm::vec2(0, -200);
  press(down);
  press(down + glm::vec2(10, 5), PointerPhase::Drag);
  w.step();
  // Dragged over another target and released there: still the pad's touch.
  press(kCentre + glm::vec2(0, 200), PointerPhase::Drag);
  press(kCentre + glm::vec2(0, 200), PointerPhase::Up);
  w.step();
  ASSERT_EQ(log(*pad).phases(), "DMMU");
  EXPECT_EQ(log(*other).phases(), "");
  const auto& e = log(*pad).entries;
  EXPECT_EQ(e[0].event.position, down);
  EXPECT_EQ(e[1].event.position, down + glm::vec2(10, 5));
  EXPECT_EQ(e[1].event.delta, glm::vec2(10, 5));
  EXPECT_EQ(e[2].event.delta, glm::vec2(-10, 395));
  EXPECT_EQ(e[3].event.pressPosition, down);
  EXPECT_EQ(ui->pressedObject(0), nullptr);

  // A drag with no press (it began outside the window) goes nowhere.
  press(kCentre, PointerPhase::Drag);
  w.step();
  EXPECT_EQ(log(*pad).phases(), "DMMU");
}

TEST_F(Routing, ATouchWhosePanelClosesMidwayDeliversNoMore) {
  GameObject* pad = nullptr;
  w.load([&](Scene& s) { pad = &target(s, canvas(s), "pad", {0, 0}, {400, 400}); });
  w.step();
  press(kCentre);
  w.step();
  pad->setActive(false);
  press(kCentre + glm::vec2(5, 0), PointerPhase::Drag);
  press(kCentre, PointerPhase::Up);
  w.step();
  EXPECT_EQ(log(*pad).phases(), "D");
  // The touch is over: reactivating does not revive it.
  pad->setActive(true);
  press(kCentre, PointerPhase::Drag);
  w.step();
  EXPECT_EQ(log(*pad).phases(), "D");
}

TEST_F(Routing, HigherSortOrderCanvasIsOnTop) {
  GameObject *low = nullptr, *high = nullptr;
  w.load([&](Scene& s) {
    GameObject& top = canvas(s, 5);  // created first, sorted last
    GameObject& bottom = canvas(s, 0);
    high = &target(s, top, "high", {0, 0}, {200, 200});
    low = &target(s, bottom, "low", {0, 0}, {200, 200});
  });
  w.step();
  EXPECT_EQ(ui->hitTest(kCentre), high);
}

TEST_F(Routing, TwoFingersAreTrackedApart) {
  GameObject *left = nullptr, *right = nullptr;
  w.load([&](Scene& s) {
    GameObject& c = canvas(s);
    left = &target(s, c, "left", {-270, 0}, {500, 500});
    right = &target(s, c, "right", {270, 0}, {500, 500});
  });
  w.step();
  press(kCentre + glm::vec2(-135, 0), PointerPhase::Down, 0);
  press(kCentre + glm::vec2(135, 0), PointerPhase::Down, 1);
  press(kCentre, PointerPhase::Up, 1);
  press(kCentre, PointerPhase::Drag, 0);
  w.step();
  EXPECT_EQ(log(*left).phases(), "DM");
  EXPECT_EQ(log(*right).phases(), "DU");
  EXPECT_EQ(log(*left).entries[1].event.pointerId, 0);
}

}  // namespace
}  // namespace qf::test

namespace qf::test {
namespace {

InputEvent event(InputAction action, glm::vec2 at) {
  InputEvent e;
  e.action = action;
  e.position = at;
  return e;
}

TEST(RoutingFromInput, TheInputModulesPointerEventsReachTheTarget) {
  registerUiTypes();
  TestWorld w;
  Input& input = w.engine.addModule<Input>();  // first: its beginFrame gathers the frame's events
  UiModule& ui = w.engine.addModule<UiModule>();
  ui.setScreenSize(glm::vec2(540.0f, 960.0f));
  GameObject* pad = nullptr;
  w.load([&](Scene& s) {
    GameObject& c = s.createObject("Canvas");
    c.addComponent<Canvas>();
    pad = &s.createObject("pad", &c);
    pad->addComponent<RectTransform>().setSizeDelta({400, 400});
    pad->addComponent<Image>();
    pad->addComponent<PointerLog>();
  });
  input.queue(event(InputAction::Move, {270, 480}));
  input.queue(event(InputAction::Press, {270, 480}));
  input.queue(event(InputAction::Drag, {300, 470}));
  w.step();
  input.queue(event(InputAction::Release, {300, 470}));
  w.step();
  const PointerLog& log = *pad->getComponent<PointerLog>();
  ASSERT_EQ(log.phases(), "DMU");
  EXPECT_EQ(log.entries[1].event.position, glm::vec2(300, 470));
  EXPECT_EQ(log.entries[1].event.delta, glm::vec2(30, -10));
}

}  // namespace
}  // namespace qf::test
