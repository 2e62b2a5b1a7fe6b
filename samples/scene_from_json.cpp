// A scene read from a JSON file and stepped headless: a spinning cube whose behaviour is declared
// in C++ and configured in the file. Run it: build/release/samples/scene_from_json
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/SceneLoader.h"

namespace {

// A behaviour turns its object about y at `degreesPerSecond`.
class Spinner : public qf::Behaviour {
 public:
  float degreesPerSecond = 90.0f;
  void update() override {
    transform().rotate(glm::angleAxis(glm::radians(degreesPerSecond * engine().time().deltaTime), glm::vec3(0, 1, 0)));
  }
  // The fields a scene file may set, by name.
  static void describe(qf::SchemaBuilder<Spinner>& s) { s.field("degreesPerSecond", &Spinner::degreesPerSecond); }
};

// An assets folder as the loader expects it: scenes/ and templates/.
std::filesystem::path writeAssets() {
  const auto dir = std::filesystem::temp_directory_path() / "quillfen-sample-scene";
  std::filesystem::create_directories(dir / "scenes");
  std::filesystem::create_directories(dir / "templates");
  std::ofstream(dir / "scenes" / "Hello.json") << R"({"objects": [
    {"name": "Cube", "transform": {"position": [0, 1, 5]},
     "components": [{"type": "Spinner", "fields": {"degreesPerSecond": 180}}]}]})";
  return dir;
}

}  // namespace

int main() {
  qf::TypeRegistry::global().add<Spinner>("Spinner");
  qf::Engine engine(qf::EngineDesc{.headless = true});
  const auto assets = writeAssets();
  auto loader = qf::installSceneFiles(engine, assets);
  if (!loader) {
    std::fprintf(stderr, "%s\n", loader.error().c_str());
    return 2;
  }
  if (qf::Status s = engine.scenes().loadNow("Hello"); !s) {  // errors name the file and the JSON pointer
    std::fprintf(stderr, "%s\n", s.error().c_str());
    return 2;
  }
  qf::GameObject* cube = engine.scene().rootObjects().front().get();
  engine.run(30, 1.0f / 60.0f);  // 0.5 s at 180 degrees per second: a quarter turn
  const glm::vec3 forward = cube->transform().forward();
  std::printf("after 0.5 s the cube faces (%.2f, %.2f, %.2f)\n", forward.x, forward.y, forward.z);
  std::filesystem::remove_all(assets);
  // A quarter turn about y from +z faces +x or -x, depending on the handedness of the turn.
  return std::abs(std::abs(forward.x) - 1.0f) < 1e-3f ? 0 : 1;
}
