#pragma once
// Scenes by name. A scene is built by a builder function: one registered under its name, or the
// fallback source (the data layer installs one that reads assets/scenes/NAME.json). load() only
// records the request; the switch happens at the end of the frame (Engine step 6). Class-level
// (static) state of behaviours is untouched by a switch.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace qf {

class Engine;
class Scene;

/// Fills an empty scene; returns an error instead of leaving a half-built scene behind.
using SceneBuilder = std::function<Status(Scene&)>;
/// Finds the builder for a name that has none registered, or returns an error.
using SceneSource = std::function<Result<SceneBuilder>(std::string_view name)>;

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  /// Registers (or replaces) the builder of a scene name.
  void registerScene(std::string name, SceneBuilder builder);
  /// Sets the source asked for names without a registered builder.
  void setSource(SceneSource source) { source_ = std::move(source); }

  /// Requests a switch to scene `name` at the end of this frame (the last request wins).
  void load(std::string name);
  /// Switches now (program start, tests). The old scene is unloaded first; on error the new
  /// scene is discarded before anything in it woke, and an empty scene is current.
  Status loadNow(std::string_view name);
  /// True while a switch is requested for the end of the frame.
  [[nodiscard]] bool loadPending() const { return !pending_.empty(); }
  /// Performs a requested switch (Engine step 6). A failed build is logged and the program is
  /// asked to quit with status 2 (the scene is then empty).
  void applyPending();

  /// Unloads the current scene (engine shutdown).
  void shutdown();

  /// The current scene.
  [[nodiscard]] Scene& current() { return *current_; }
  /// Number of scenes loaded so far (a reload counts).
  [[nodiscard]] int loadCount() const { return loadCount_; }

 private:
  Result<SceneBuilder> builderFor(std::string_view name) const;

  Engine& engine_;
  std::map<std::string, SceneBuilder, std::less<>> builders_;
  SceneSource source_;
  std::unique_ptr<Scene> current_;
  std::string pending_;
  int loadCount_ = 0;
};

}  // namespace qf
