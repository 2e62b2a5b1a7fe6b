#pragma once
// The game's side of the program: the component types and engine modules a level needs, and the
// level designer's map tool (`--map LEVEL [--text]`).

#include <optional>
#include <string>

#include "engine/core/Result.h"

namespace qf {
class Engine;
}  // namespace qf

namespace quillfen {

/// Registers the physics, animation, UI and game component types (before any file is read);
/// with `prototypes` also the prototype behaviours (for a designer's scene). Calling it again
/// is harmless.
void registerGameComponentTypes(bool prototypes = false);

/// Where a session keeps what it saves, and what it is configured with.
struct GameModulesDesc {
  /// Play this level with a store in memory that holds that level number: nothing saved is
  /// read or touched (tools, `--level`).
  std::optional<int> levelOverride;
  /// Keep the store and the analytics outbox in memory and leave the data folder alone: tools,
  /// tests and headless runs never change a player's progress or outbox.
  bool inMemory = false;
  /// The data folder (`--data-dir`); empty: the per-user folder.
  std::string dataDir;
  /// The social network's application identifier (a setting; empty when none is configured).
  std::string socialAppId;
};

/// Adds the modules a level runs on, in frame order after the input: the UI (pointer routing,
/// overlay), physics, animation, tweens, the settings store, the analytics client (its outbox
/// beside the store) and the social client. The settings store is the player's store in the
/// data folder, falling back to memory with a warning; with a level override or `inMemory` both
/// store and outbox live in memory and the data folder is not created. Fails, saying so, when
/// another session plays on the same store (one store, one session).
[[nodiscard]] qf::Status addGameModules(qf::Engine& engine, const GameModulesDesc& desc);

/// Prints the analytics outbox of the data folder as JSON lines. Returns 0, or 2 after
/// printing why the outbox cannot be read.
int exportAnalytics(const std::string& dataDir);

/// The outcome of a headless run as one JSON line: level, result ("playing", "lost",
/// "completed"), score, multiplier, diamonds, frames and the stored values.
[[nodiscard]] std::string outcomeJson(qf::Engine& engine);

/// After the game scene's first frame: prints the built level as one JSON object, or with
/// `text` as a grid of 9 letters a row, last row first; with `pngFile` it draws the level's
/// picture into that file instead. Returns 0, or 2 (after a line saying why) when the picture
/// cannot be written or the scene has no level generator.
int printLevelMap(qf::Engine& engine, int level, bool text, const std::string& pngFile = {});

}  // namespace quillfen
