// A routine (a C++20 coroutine that waits seconds and frames) and a value tween that calls back
// once a frame with the eased value. Run it: build/release/samples/tween_and_routine
#include <cstdio>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"

namespace {

class Countdown : public qf::Behaviour {
 public:
  float shown = 0.0f;
  bool done = false;

  void start() override { startRoutine(run()); }

  qf::Routine run() {
    for (int n = 3; n > 0; --n) {
      std::printf("%d...\n", n);
      co_await qf::waitSeconds(0.5f);  // resumes after update() in the first frame 0.5 s later
    }
    std::printf("go! counting up\n");
    engine().module<qf::TweenSystem>()->value({.from = 0.0f,
                                               .to = 100.0f,
                                               .duration = 1.0f,
                                               .easing = qf::Easing::OutBack,
                                               .onValue = [this](float v) { shown = v; },
                                               .onComplete = [this] { done = true; },
                                               .owner = qf::Ref<qf::GameObject>(&gameObject())});
    co_await qf::nextFrame();
  }
};

}  // namespace

int main() {
  qf::Engine engine(qf::EngineDesc{.headless = true});
  engine.addModule<qf::TweenSystem>();
  Countdown* countdown = nullptr;
  engine.scenes().registerScene("Countdown", [&](qf::Scene& s) {
    countdown = &s.createObject("Countdown").addComponent<Countdown>();
    return qf::Status{};
  });
  if (!engine.scenes().loadNow("Countdown")) return 2;
  for (int frame = 0; frame < 200 && !countdown->done; ++frame) engine.step(1.0f / 60.0f);
  std::printf("ended on %.1f after %.2f s\n", countdown->shown, engine.time().time);
  return countdown->done && countdown->shown == 100.0f ? 0 : 1;  // the last value is the end value exactly
}
