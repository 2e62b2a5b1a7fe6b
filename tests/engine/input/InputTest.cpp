// Input state per frame, scripts (parse, play, record) -- headless.
#include <gtest/gtest.h>

#include <filesystem>

#include <SDL.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "support/TestWorld.h"

namespace qf {
namespace {

// These helpers build one event each. Pointer events carry a position and leave the key empty; key
// events do the reverse.
InputEvent press(float x, float y) { return {InputAction::Press, {x, y}, {}}; }
InputEvent drag(float x, float y) { return {InputAction::Drag, {x, y}, {}}; }
InputEvent release(float x, float y) { return {InputAction::Release, {x, y}, {}}; }
InputEvent key(const char* k) { return {InputAction::Key, {}, k}; }

class InputFrames : public ::testing::Test {
 protected:
  // The module is added before the first load, and the empty scene gives step() something to run.
  // The reference points at a module the engine owns, so world has to stay declared above input:
  // members are initialised in declaration order.
  InputFrames() : input(world.engine.addModule<Input>()) { world.load([](Scene&) {}); }
  test::TestWorld world;
  Input& input;
};

TEST_F(InputFrames, TapIsThePressFrameOnlyAndHoldLastsUntilRelease) {
  // Queued events change nothing by themselves; the next step() takes them in and sets the state
  // that the checks read.
  input.queue(press(100, 200));
  world.step();
  EXPECT_TRUE(input.tapped());
  EXPECT_TRUE(input.pointerHeld());
  EXPECT_EQ(input.pointerPosition(), glm::vec2(100, 200));
  ASSERT_EQ(input.pointerEvents().size(), 1u);

  input.queue(drag(110, 200));
  // Two drags in one frame: the position ends at the last one, (120, 210), while the event list
  // keeps both.
  input.queue(drag(120, 210));
  world.step();
  EXPECT_FALSE(input.tapped()) << "a tap lasts one frame";
  EXPECT_TRUE(input.pointerHeld());
  EXPECT_EQ(input.pointerPosition(), glm::vec2(120, 210));
  ASSERT_EQ(input.pointerEvents().size(), 2u) << "both drags go to the UI, in order";
  EXPECT_EQ(input.pointerEvents()[0].position, glm::vec2(110, 200));

  input.queue(release(125, 210));
  world.step();
  EXPECT_TRUE(input.released());
  EXPECT_FALSE(input.pointerHeld());
  // A step without events clears what lasts one frame: the released flag and the event list.
  world.step();
  EXPECT_FALSE(input.released());
  EXPECT_TRUE(input.pointerEvents().empty());
}

// Press and release are recorded as separate facts of the frame, so both show even though the
// pointer is up again by its end. Deriving a tap from the held state alone would lose a quick
// touch like this one.
TEST_F(InputFrames, PressAndReleaseInOneFrameStillTaps) {
  input.queue(press(5, 5));
  input.queue(release(5, 5));
  world.step();
  EXPECT_TRUE(input.tapped());
  EXPECT_TRUE(input.released());
  EXPECT_FALSE(input.pointerHeld());
}

TEST_F(InputFrames, StrayEventsKeepTheStateConsistent) {
  input.queue(drag(50, 60));     // mouse moving without a button: position only
  input.queue(release(50, 60));  // a release without a press
  world.step();
  EXPECT_FALSE(input.released());
  EXPECT_TRUE(input.pointerEvents().empty());
  EXPECT_EQ(input.pointerPosition(), glm::vec2(50, 60));
  input.queue(press(1, 1));
  world.step();
  // The whole second press is ignored, its position included, so the pointer stays at (1, 1).
  input.queue(press(2, 2));  // a second press while down (a lost release): not a new tap
  world.step();
  EXPECT_FALSE(input.tapped());
  EXPECT_EQ(input.pointerPosition(), glm::vec2(1, 1));
}

TEST_F(InputFrames, KeysArePressedForOneFrame) {
  input.queue(key("p"));
  input.queue(key("a"));
  world.step();
  EXPECT_TRUE(input.keyPressed("p"));
  EXPECT_TRUE(input.keyPressed("a"));
  EXPECT_FALSE(input.keyPressed("z"));
  world.step();
  EXPECT_FALSE(input.keyPressed("p"));
}

TEST_F(InputFrames, PointerRayStartsAtTheMainCamera) {
  EXPECT_FALSE(input.pointerRay().has_value()) << "no camera, no ray";
  GameObject& cam = world.scene().createObject("Cam");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 10, 0});
  // Turning +90 degrees about x takes +z to -y, so the ray expected below relies on a camera that
  // looks along +z when unturned.
  cam.transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));  // looking down
  cam.addComponent<Camera>();
  // Half of 432 is 216 and half of 936 is 468. At the centre the ray follows the camera's own
  // axis, so the field of view doesn't affect the expected direction.
  input.queue(press(216, 468));  // the middle of the default 432 x 936 frame
  world.step();
  const auto ray = input.pointerRay();
  ASSERT_TRUE(ray.has_value());
  EXPECT_NEAR(ray->direction.y, -1.0f, 1e-4f);
  EXPECT_NEAR(ray->origin.x, 0.0f, 1e-4f);
}

TEST_F(InputFrames, WindowEventsMouseAsFingerAndFirstTouchOnly) {
  // SDL gives finger positions as fractions of the window from 0 to 1, not in pixels. The event is
  // zeroed first so that unset fields hold no garbage.
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  };
  // Without a window the frame is the default 432 x 936; SDL's y runs down, ours up.
  input.handleSdlEvent(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), world.engine);
  input.handleSdlEvent(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), world.engine);  // a second finger
  SDL_Event synthetic{};
  synthetic.type = SDL_MOUSEBUTTONDOWN;
  // This id is how the copy is told from a real mouse; the check for a single pointer event below
  // fails if it gets through.
  synthetic.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of the touch
  synthetic.button.button = SDL_BUTTON_LEFT;
  input.handleSdlEvent(synthetic, world.engine);
  world.step();
  EXPECT_TRUE(input.tapped());
  // x is 0.5 * 432 = 216; y is flipped, (1 - 0.25) * 936 = 702.
  EXPECT_EQ(input.pointerPosition(), glm::vec2(216, 702));
  EXPECT_EQ(input.pointerEvents().size(), 1u) << "one pointer: the first finger";

  // Only the finger that started the press can end it, so lifting finger 8 leaves the pointer held
  // by finger 7.
  input.handleSdlEvent(finger(SDL_FINGERUP, 8, 0.9f, 0.9f), world.engine);  // not the pointer
  world.step();
  EXPECT_TRUE(input.pointerHeld());
  input.handleSdlEvent(finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f), world.engine);
  input.handleSdlEvent(finger(SDL_FINGERUP, 7, 0.25f, 0.5f), world.engine);
  world.step();
  EXPECT_TRUE(input.released());
  // Again x = 0.25 * 432 = 108 and y = (1 - 0.5) * 936 = 468, now from a motion and a lift in the
  // same frame.
  EXPECT_EQ(input.pointerPosition(), glm::vec2(108, 468));

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_p;
  input.handleSdlEvent(key, world.engine);
  // The same event object is reused, so the repeat flag and the new key are the only differences
  // from the accepted press of p.
  key.key.repeat = 1;  // held keys repeat: not a new press
  key.key.keysym.sym = SDLK_a;
  input.handleSdlEvent(key, world.engine);
  // Zeroed, so "which" is not SDL's touch id and the event counts as a real mouse. Finger 7 is
  // already up by now, otherwise this would be a second press and no tap.
  SDL_Event mouse{};
  mouse.type = SDL_MOUSEBUTTONDOWN;
  mouse.button.button = SDL_BUTTON_LEFT;
  mouse.button.x = 10;
  mouse.button.y = 36;
  input.handleSdlEvent(mouse, world.engine);
  world.step();
  EXPECT_TRUE(input.keyPressed("p"));
  EXPECT_FALSE(input.keyPressed("a"));
  EXPECT_TRUE(input.tapped()) << "the mouse button acts as the finger";
  // Mouse positions are already in pixels, so only y is flipped: 936 - 36 = 900.
  EXPECT_EQ(input.pointerPosition(), glm::vec2(10, 900));
}

TEST(InputScriptTest, RoundTripsThroughJson) {
  InputScript s;
  s.frameSize = {432, 936};
  // Values such as 0.0171f and 1/60 have no exact short decimal form, so they show whether the
  // JSON keeps enough digits to give back the same float.
  s.frameTimes = {0.016f, 0.0171f, 1.0f / 60.0f};
  s.events = {{1, press(10.5f, 20.25f)}, {2, drag(11, 21)}, {2, key("p")}, {3, release(1.0f / 3.0f, 0)}};
  Result<InputScript> back = InputScript::parse(s.toJson(), "mem");
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->events, s.events);
  EXPECT_EQ(back->frameTimes, s.frameTimes) << "frame times read back bit for bit";
  EXPECT_EQ(back->frameSize, s.frameSize);
  EXPECT_EQ(back->length(), 3u);
  // Frames count from 1, so frame 2 is the second entry; frame 4 lies past the three recorded
  // times and has no value.
  EXPECT_EQ(back->frameTime(2), 0.0171f);
  EXPECT_FALSE(back->frameTime(4).has_value());
}

TEST(InputScriptTest, HandWrittenScriptsSortByFrameAndLowerKeys) {
  // The key event comes first in the text but has the latest frame, so it must move to the end.
  // The two events of frame 3 keep their order only if the sort is stable; swapped, the release
  // would come before its press.
  Result<InputScript> s = InputScript::parse(R"({"events": [
      {"frame": 9, "type": "key", "key": "P"},
      {"frame": 3, "type": "press", "x": 1, "y": 2},
      {"frame": 3, "type": "release", "x": 1, "y": 2}]})", "mem");
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_EQ(s->events.size(), 3u);
  EXPECT_EQ(s->events[0].event.action, InputAction::Press) << "same-frame events keep their order";
  EXPECT_EQ(s->events[1].event.action, InputAction::Release);
  EXPECT_EQ(s->events[2].event.key, "p");
  EXPECT_TRUE(s->frameTimes.empty());
}

TEST(InputScriptTest, BadScriptsNameWhere) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // Each expected text is a part of the message, giving the source name and the JSON path to the
  // bad value. 1e-46 is below half the smallest float, about 1.4e-45, so it rounds to 0 and is
  // refused like a plain 0.
  const Case cases[] = {
      {"[", "in.json: not valid JSON"},
      {R"({"event": []})", "in.json /event: unknown key"},
      {R"({})", "in.json /events: expected an array"},
      {R"({"events": [{"type": "press", "x": 1, "y": 1}]})", "in.json /events/0/frame: expected a frame number from 1"},
      {R"({"events": [{"frame": 0, "type": "press", "x": 1, "y": 1}]})", "/events/0/frame"},
      {R"({"events": [{"frame": 1, "type": "tap", "x": 1, "y": 1}]})", "in.json /events/0/type: \"tap\" is not press"},
      {R"({"events": [{"frame": 1, "type": "drag", "x": 1}]})", "in.json /events/0/y: expected a position"},
      {R"({"events": [{"frame": 1, "type": "key"}]})", "in.json /events/0/key: expected a key name"},
      {R"({"events": [], "frameTimes": [0.016, -1]})", "in.json /frameTimes/1: expected a frame time in seconds above 0"},
      {R"({"events": [], "frameTimes": [1e10]})", "in.json /frameTimes/0: expected a frame time in seconds above 0 and at most 1"},
      // Above 0 as a double, 0 as the float the frame loop runs on.
      {R"({"events": [], "frameTimes": [0.02, 1e-300]})", "in.json /frameTimes/1: expected a frame time in seconds above 0"},
      {R"({"events": [], "frameTimes": [1e-46]})", "in.json /frameTimes/0: expected a frame time in seconds above 0"},
      {R"({"frameSize": [10000000000, 5]})", "in.json /frameSize: expected [width, height] in whole pixels from 1 to 16384"},
      {R"({"events": [], "frameSize": [432]})", "in.json /frameSize: expected [width, height]"},
  };
  for (const Case& c : cases) {
    Result<InputScript> s = InputScript::parse(c.json, "in.json");
    ASSERT_FALSE(s.ok()) << c.json;
    EXPECT_NE(s.error().find(c.expected), std::string::npos) << s.error();
  }
  // A missing file comes back as a failed result, not as an empty script.
  EXPECT_FALSE(InputScript::loadFile("/nonexistent/script.json").ok());
}

TEST_F(InputFrames, PlaysAScriptAtItsFramesAndTimes) {
  InputScript s;
  s.frameTimes = {0.01f, 0.02f};
  s.events = {{2, press(5, 5)}, {4, key("p")}};
  input.play(s);
  // Frame 1 uses the first recorded time, so the fallback of 0.5 is not taken.
  EXPECT_EQ(input.frameTimeFor(1, 0.5f), 0.01f);
  EXPECT_EQ(input.frameTimeFor(3, 0.5f), 0.5f) << "past the recorded times: the fallback";
  // The first step after play() is the script's frame 1, which has no event; the press arrives
  // with the second step and the key with the fourth.
  world.step();
  EXPECT_FALSE(input.tapped());
  world.step();
  EXPECT_TRUE(input.tapped());
  world.step(2);
  EXPECT_TRUE(input.keyPressed("p"));
}

TEST_F(InputFrames, RecordsEventsFramesAndTimesFromItsFirstFrame) {
  world.step(3);  // frames before the recording starts are not in it
  input.startRecording();
  // This lands in the fourth step overall but is recorded as frame 1, since recorded frames count
  // from startRecording().
  input.queue(press(1, 2));
  world.step(1, 0.02f);
  // A frame without events still adds its time and counts, which puts the release in frame 3, not
  // 2.
  world.step(1, 0.03f);
  input.queue(release(3, 4));
  world.step(1, 0.04f);
  const InputScript& r = input.recorded();
  ASSERT_EQ(r.frameTimes.size(), 3u);
  EXPECT_EQ(r.frameTimes[1], 0.03f);
  ASSERT_EQ(r.events.size(), 2u);
  EXPECT_EQ(r.events[0].frame, 1u);
  EXPECT_EQ(r.events[1].frame, 3u);
  EXPECT_EQ(r.frameSize, glm::ivec2(432, 936));

  const auto file = std::filesystem::temp_directory_path() / "qf-input-test" / "rec.json";
  // The folder has a fixed name and may remain from an earlier run. It is removed first so that
  // saveFile() has to create it.
  std::filesystem::remove_all(file.parent_path());
  ASSERT_TRUE(r.saveFile(file).ok()) << "folders are created";
  Result<InputScript> back = InputScript::loadFile(file);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->events, r.events);
  EXPECT_EQ(back->frameTimes, r.frameTimes);
}

}  // namespace
}  // namespace qf
