// The render resolution chosen once, the follow camera and the screenshot file name.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "engine/services/Display.h"
#include "engine/services/SettingsStore.h"
#include "game/common/SettingsKeys.h"
#include "game/display/CameraFollow.h"
#include "game/display/HudClearance.h"
#include "game/display/LoadResolution.h"
#include "game/display/ScreenshotManager.h"

namespace qf::test {
namespace {

// An engine with a display of `screen` (rendering up to `maxSide` pixels a side) and `store`,
// and a scene with one LoadResolution.
Resolution launch(SettingsStore& store, Resolution screen, int maxSide = 16384) {
  // The engine lives for one call only, so every call acts as a new launch of the game. What
  // carries over between launches is the store alone.
  Engine engine;
  Display& display = engine.addModule<Display>(DisplayDesc{.screen = screen, .maxFrameSide = maxSide});
  engine.addModule<SettingsStore>(std::move(store));
  engine.scenes().registerScene("s", [](Scene& s) {
    s.createObject("Display").addComponent<LoadResolution>();
    return Status{};
  });
  EXPECT_TRUE(engine.scenes().loadNow("s").ok());
  EXPECT_TRUE(display.fullScreen());
  const Resolution r = display.resolution();
  // Hands the store back to the caller before the engine that owns it is destroyed. Without this
  // the next launch would not see the size chosen in this one.
  store = std::move(*engine.module<SettingsStore>());
  return r;
}

// Both sides are multiplied by 0.8 and the fraction is dropped: 1079 x 2339 gives 863.2 x 1871.2,
// stored as 863 x 1871.
TEST(LoadResolution, IsEightyPercentOfTheFirstScreenCutTowardZeroAndThenKept) {
  const struct {
    Resolution screen;
    Resolution chosen;
  } cases[] = {{{1080, 2340}, {864, 1872}}, {{1079, 2339}, {863, 1871}}, {{720, 1600}, {576, 1280}}};
  for (const auto& c : cases) {
    SettingsStore store = SettingsStore::inMemory();
    EXPECT_EQ(launch(store, c.screen), c.chosen) << c.screen.width;
    EXPECT_EQ(store.getInt(SettingsKeys::width.key, 1), c.chosen.width);
    EXPECT_EQ(store.getInt(SettingsKeys::height.key, 1), c.chosen.height);
    // Another screen later (a new phone, a resized desktop): the first choice stays.
    EXPECT_EQ(launch(store, {1440, 3200}), c.chosen);
    // A height of 1 means "not chosen": the next launch chooses again.
    store.setInt(SettingsKeys::height.key, 1);
    // The width still holds the old choice here, so a height of 1 alone is enough to discard both.
    // The new size comes from the current screen: 1440 * 0.8 = 1152 and 3200 * 0.8 = 2560.
    EXPECT_EQ(launch(store, {1440, 3200}), (Resolution{1152, 2560}));
  }
}

// A stored size is kept when both sides are positive and within maxSide; the screen's size plays
// no part in that. Otherwise the choice is made anew and limited as well: 12000 x 26000 gives 9600
// x 20800, and scaling by 8192 / 20800 turns it into 3780 x 8192, with the width cut from about
// 3780.9.
TEST(LoadResolution, AStoredSizeTheDeviceCannotRenderIsChosenAgainAndRewritten) {
  const struct {
    const char* what;
    Resolution stored;
    Resolution screen;
    int maxSide;
    Resolution used;
  } cases[] = {
      {"beyond the GL limit", {16384, 35000}, {1080, 2340}, 16384, {864, 1872}},
      {"beyond a phone's smaller limit", {8192, 16384}, {1080, 2340}, 8192, {864, 1872}},
      {"a side of 0", {0, 1872}, {1080, 2340}, 16384, {864, 1872}},
      {"negative", {-864, -1872}, {1080, 2340}, 16384, {864, 1872}},
      // The first choice itself too large: scaled down to the limit, keeping its shape.
      {"a screen too large to render at 80 %", {16384, 35000}, {12000, 26000}, 8192, {3780, 8192}},
      // Within what the device renders it stays, however large next to the screen.
      {"larger than the screen but renderable", {8000, 16000}, {1080, 2340}, 16384, {8000, 16000}},
      {"exactly the limit", {16384, 16384}, {1080, 2340}, 16384, {16384, 16384}},
  };
  for (const auto& c : cases) {
    SettingsStore store = SettingsStore::inMemory();
    store.setInt(SettingsKeys::width.key, c.stored.width);
    store.setInt(SettingsKeys::height.key, c.stored.height);
    EXPECT_EQ(launch(store, c.screen, c.maxSide), c.used) << c.what;
    // The store must agree with the size in use, so a replaced size is written back and a kept one
    // stays as it was.
    EXPECT_EQ((Resolution{store.getInt(SettingsKeys::width.key, 1), store.getInt(SettingsKeys::height.key, 1)}), c.used) << c.what;
  }
}

TEST(CameraFollow, KeepsItsXAndRotationAndSits35AboveAndOffsetAlongZ) {
  Engine engine;
  CameraFollow* camera = nullptr;
  GameObject* target = nullptr;
  engine.scenes().registerScene("s", [&](Scene& s) {
    target = &s.createObject("Runner");
    target->transform().setPosition({3.0f, 0.5f, 100.0f});
    GameObject& cam = s.createObject("Camera");
    cam.transform().setRotation(glm::quat(glm::radians(glm::vec3(50.0f, 0.0f, 0.0f))));
    camera = &cam.addComponent<CameraFollow>();
    camera->target = Ref<GameObject>(target);
    return Status{};
  });
  ASSERT_TRUE(engine.scenes().loadNow("s").ok());
  const glm::quat rotation = camera->transform().rotation();
  engine.step(1.0f / 60.0f);
  // The target's x of 3 is ignored. Height is 0.5 + 35 = 35.5, and z is 100 - 24 = 76 with the
  // default offset.
  EXPECT_EQ(camera->transform().position(), glm::vec3(0.0f, 35.5f, 76.0f));
  EXPECT_EQ(camera->transform().rotation(), rotation);
  target->transform().setPosition({-6.0f, 2.0f, 140.0f});
  camera->zOffset = -10.0f;
  engine.step(1.0f / 60.0f);
  // The camera reaches the new place in a single frame, without smoothing, and a changed offset
  // takes effect at once: 140 - 10 = 130.
  EXPECT_EQ(camera->transform().position(), glm::vec3(0.0f, 37.0f, 130.0f));
}

// A 3D label gives way to the HUD's strips: hidden inside one, fading beside it, as designed
// clear of every strip.
TEST(HudClearance, HidesInABandAndFadesBesideIt) {
  HudClearance c;
  c.bands = {{0.1f, 0.3f}, {0.85f, 1.0f}};
  c.margin = 0.05f;
  const struct {
    float y, visible;
  } cases[] = {{0.2f, 0.0f}, {0.1f, 0.0f}, {0.325f, 0.5f}, {0.35f, 1.0f}, {0.6f, 1.0f}, {0.825f, 0.5f}, {0.95f, 0.0f}, {0.075f, 0.5f}, {0.04f, 1.0f}};
  // Visibility is the distance to the nearest band divided by the margin, limited to 1. At 0.325
  // the band's edge at 0.3 is 0.025 away, and 0.025 / 0.05 = 0.5. An edge itself counts as inside,
  // so 0.1 gives 0.
  for (const auto& k : cases) EXPECT_NEAR(c.visibilityAt(k.y), k.visible, 1e-4f) << "at " << k.y;
}

TEST(HudClearance, ALabelWhereTheScreenHasItsHudIsHidden) {
  Engine engine;
  TextMesh* label = nullptr;
  HudClearance* clearance = nullptr;
  engine.scenes().registerScene("s", [&](Scene& s) {
    GameObject& cam = s.createObject("Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();  // at the origin, looking along +z
    GameObject& text = s.createObject("Label");
    text.transform().setPosition({0.0f, 0.0f, 10.0f});  // the middle of the screen
    label = &text.addComponent<TextMesh>();
    // An alpha other than 1 lets the last check tell the designer's own value from a plain reset
    // to opaque.
    label->color = Color{1.0f, 1.0f, 1.0f, 0.8f};
    clearance = &text.addComponent<HudClearance>();
    clearance->bands = {{0.4f, 0.6f}};
    return Status{};
  });
  ASSERT_TRUE(engine.scenes().loadNow("s").ok());
  engine.step(1.0f / 60.0f);
  EXPECT_EQ(label->color.a, 0.0f);
  clearance->bands = {{0.8f, 1.0f}};
  engine.step(1.0f / 60.0f);
  // Hiding wrote 0 into the label's own colour, so the full value has to come from the alpha
  // remembered from before. Scaling the current alpha would leave the label hidden for good.
  EXPECT_FLOAT_EQ(label->color.a, 0.8f) << "the designer's colour, clear of the band";
}

TEST(ScreenshotManager, NamesTheFileAfterTheLocalDateAndTime) {
  // The display's default form of 31 December 2020, 23:59:59 (its own tests check the form).
  EXPECT_EQ(ScreenshotManager::fileNameFor("12/31/2020 23:59:59"), "Recordings/quillfen-12-31-202023-59-59.png");
  // Slashes and colons become dashes and spaces are dropped, so the year and the hour run
  // together: "2021 3:04:05 PM" turns into "20213-04-05PM".
  EXPECT_EQ(ScreenshotManager::fileNameFor("1/2/2021 3:04:05 PM"), "Recordings/quillfen-1-2-20213-04-05PM.png");
}

TEST(ScreenshotManager, ThePKeyAsksTheDisplayForAShotUnderRecordings) {
  Engine engine;
  Display& display = engine.addModule<Display>(DisplayDesc{.screenshotRoot = "/data"});
  engine.scenes().registerScene("s", [](Scene& s) {
    s.createObject("Shots").addComponent<ScreenshotManager>().TakeScreen();
    return Status{};
  });
  ASSERT_TRUE(engine.scenes().loadNow("s").ok());
  // The request waits in the display's list; no frame has been stepped yet. The size is asserted
  // because the next line reads the first entry.
  ASSERT_EQ(display.pendingScreenshots().size(), 1u);
  const std::string path = display.pendingScreenshots()[0].string();
  // Searching backwards from position 0 can match only at the start, so this checks the prefix.
  // The rest of the name depends on the clock and is checked only for its ending and for
  // characters that must not appear.
  EXPECT_EQ(path.rfind("/data/Recordings/quillfen-", 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".png");
  EXPECT_EQ(path.find(' '), std::string::npos);
  EXPECT_EQ(path.find(':'), std::string::npos);
}

// The frame takes the full height if the matching width fits, otherwise the full width, and
// fractions are cut. For 1920 x 1080 the width is 1080 / 2.1667 = 498.5, so 498. For 400 x 2000
// the width is the limit, and 400 * 2.1667 = 866.7 gives 866. A side of 0 yields an empty frame,
// not one with a height alone.
TEST(Display, APortraitFrameFitsEveryDesktop) {
  const float phone = 19.5f / 9.0f;
  EXPECT_EQ(Display::portraitFit({1920, 1080}, phone), (Resolution{498, 1080}));
  EXPECT_EQ(Display::portraitFit({400, 2000}, phone), (Resolution{400, 866}));
  EXPECT_EQ(Display::portraitFit({0, 1080}, phone), (Resolution{0, 0}));
}

}  // namespace
}  // namespace qf::test
