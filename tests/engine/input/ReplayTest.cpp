// A windowed session driven by real window events is recorded, then replayed headless twice:
// every replay ends in the recorded session's scene state, to the bit.
#include <gtest/gtest.h>

#include <SDL.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/SceneDump.h"
#include "engine/input/Input.h"
#include "engine/input/PlatformLoop.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayList.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

namespace qf {
namespace {

// Follows the pointer on the ground while it is held, at a speed (so the result depends on the
// frame times as well as the events), and counts taps and "p" presses.
class Chaser : public Behaviour {
 public:
  int taps = 0;
  int keys = 0;
  float travelled = 0.0f;
  // Starts at the origin and changes only when a held pointer's ray meets the ground, so after a
  // release the chaser goes on towards the last point it was given.
  glm::vec3 target{0.0f};
  void update() override {
    Input& in = *engine().module<Input>();
    if (in.tapped()) ++taps;
    if (in.keyPressed("p")) ++keys;
    if (in.pointerHeld()) {
      // The ground is the plane y = 0, reached at distance -origin.y / direction.y: from a height
      // of 12 with direction.y = -0.5, that is 24. A level or rising ray is left out, which also
      // avoids dividing by zero, and the old target stays.
      if (auto ray = in.pointerRay(); ray && ray->direction.y < 0.0f) target = ray->at(-ray->origin.y / ray->direction.y);
    }
    const glm::vec3 to = target - transform().position();
    // The step is capped at the distance left, so the chaser lands on the target instead of
    // swinging around it. At 1/60 s a frame it covers at most 0.1.
    const float step = std::min(glm::length(to), 6.0f * engine().time().deltaTime);
    // On the target, `to` has no length and normalising it would give NaN, which would then stick
    // in the position and in the dump.
    if (step > 0.0f) {
      transform().translate(glm::normalize(to) * step, Space::World);
      travelled += step;
    }
  }
  // The test looks for "travelled" in the dump: the fields named here carry the chaser's counters
  // and path into the comparison.
  static void describe(SchemaBuilder<Chaser>& s) {
    s.field("taps", &Chaser::taps).field("keys", &Chaser::keys).field("travelled", &Chaser::travelled).field("target", &Chaser::target);
  }
};

// Both the recording and the replays build their scene here, since their dumps can match only if
// they start from the same objects.
void buildScene(Scene& s) {
  GameObject& cam = s.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 12, -10});
  cam.transform().setRotation(glm::angleAxis(glm::radians(50.0f), glm::vec3(1, 0, 0)));
  cam.addComponent<Camera>();
  GameObject& chaser = s.createObject("Chaser");
  chaser.addComponent<Chaser>();
  auto& mr = chaser.addComponent<MeshRenderer>();
  mr.mesh = MeshLibrary::global().find("capsule");
}

// Posts window events the way a player's mouse would produce them, a frame at a time.
class MouseFeeder : public EngineModule {
 public:
  void endFrame(Engine& engine) override {
    const auto next = engine.time().frameCount + 1;  // polled before that frame
    auto button = [](Uint32 type, int x, int y) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      SDL_PushEvent(&e);
    };
    auto motion = [](int x, int y) {
      SDL_Event e{};
      e.type = SDL_MOUSEMOTION;
      e.motion.state = SDL_BUTTON_LMASK;
      e.motion.x = x;
      e.motion.y = y;
      SDL_PushEvent(&e);
    };
    // The drag lasts from frame 5 to frame 20 with one motion in each of the 14 frames between.
    // The release continues the same line: for 20 the motion formula gives 300 - 160 = 140 and 500
    // - 100 = 400.
    if (next == 5) button(SDL_MOUSEBUTTONDOWN, 300, 500);
    if (next > 5 && next < 20) motion(300 - static_cast<int>(next) * 8, 500 - static_cast<int>(next) * 5);
    if (next == 20) button(SDL_MOUSEBUTTONUP, 140, 400);
    if (next == 24) {
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = SDLK_p;
      SDL_PushEvent(&e);
    }
    if (next == 30) button(SDL_MOUSEBUTTONDOWN, 100, 100);
    if (next == 33) button(SDL_MOUSEBUTTONUP, 100, 100);
  }
};

std::string dumpText(Scene& s) { return dumpScene(s, nullptr).dump(1); }

TEST(ReplayTest, RecordedWindowSessionReplaysHeadlessToTheSameScene) {
  registerRenderTypes();
  TypeRegistry::global().add<Chaser>("ReplayChaser");
  constexpr int kFrames = 45;

  // This and the dump are declared outside the block because its window and engine are destroyed
  // at the closing brace, before the first replay starts.
  InputScript recording;
  std::string recordedDump;
  {
    // Declared before the engine, so it is destroyed after it: the renderer module is handed this
    // window.
    auto window = Window::create(WindowDesc{.hidden = true, .vsync = false});
    ASSERT_TRUE(window.ok()) << window.error();
    Engine engine(EngineDesc{.headless = false});
    Input& input = engine.addModule<Input>();
    engine.addModule<MouseFeeder>();
    engine.addModule<OverlayList>();
    engine.addModule<Renderer>(*window.value(), RendererDesc{.present = false});
    engine.scenes().registerScene("Replay", [](Scene& s) {
      buildScene(s);
      return Status{};
    });
    ASSERT_TRUE(engine.scenes().loadNow("Replay").ok());
    // Recording starts before the loop's first frame, so that all 45 frame times are in it.
    input.startRecording();
    PlatformLoop loop(engine, *window.value(), &input);
    ASSERT_EQ(loop.run(PlatformLoopDesc{.frames = kFrames}), kFrames);
    recording = input.recorded();
    recordedDump = dumpText(engine.scene());
    const Chaser* c = engine.scene().find("Chaser")->getComponent<Chaser>();
    // Both presses count as taps, the long drag as well as the short press at frame 30.
    EXPECT_EQ(c->taps, 2);
    EXPECT_EQ(c->keys, 1);
    EXPECT_GT(c->travelled, 0.0f) << "the chaser followed the drag";
    EXPECT_NE(c->target, glm::vec3(0.0f));
    EXPECT_NE(recordedDump.find("\"travelled\""), std::string::npos) << "the dump holds the chaser's state";
  }
  ASSERT_EQ(recording.frameTimes.size(), static_cast<std::size_t>(kFrames));
  // The feeder posts 19 events: two presses, two releases, 14 motions and one key.
  ASSERT_GE(recording.events.size(), 18u);

  // Through the file format, as --record and --script use it.
  Result<InputScript> script = InputScript::parse(recording.toJson(), "recording");
  ASSERT_TRUE(script.ok()) << script.error();

  // Both passes play the same parsed script, so the second also shows whether the first left a
  // change in it or in the global registries.
  for (int replay = 0; replay < 2; ++replay) {
    SCOPED_TRACE(replay);
    Engine engine(EngineDesc{.headless = true});
    Input& input = engine.addModule<Input>();
    engine.scenes().registerScene("Replay", [](Scene& s) {
      buildScene(s);
      return Status{};
    });
    ASSERT_TRUE(engine.scenes().loadNow("Replay").ok());
    input.play(script.value());
    // Each frame gets its time from the script because the chaser's path depends on it: a 0.02 s
    // frame allows a step of 0.12, a 1/60 s frame only 0.1.
    for (std::uint64_t f = 1; f <= script->length(); ++f) engine.step(input.frameTimeFor(f, 1.0f / 60.0f));
    EXPECT_EQ(dumpText(engine.scene()), recordedDump);
  }
}

}  // namespace
}  // namespace qf
