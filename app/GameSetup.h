#pragma once
// The game's side of the program: the component types and engine modules a level needs, and the
// level designer's map tool (`--map LEVEL [--text]`).

#include <optional>
#include <string>

namespace qf {
class Engine;
}  // namespace qf

namespace quillfen {

/// Registers the physics, animation, UI and game component types (before any file is read).
/// Calling it again is harmless.
void registerGameComponentTypes();

/// Adds the modules a level runs on: physics, animation, tweens, and the settings store. With
/// `levelOverride` the store lives in memory and holds that level number (tools: nothing saved
/// is read or touched); otherwise it is the player's store in the data folder (`dataDir`, or
/// the per-user folder when empty), falling back to memory with a warning.
void addGameModules(qf::Engine& engine, std::optional<int> levelOverride, const std::string& dataDir = {});

/// After the game scene's first frame: prints the built level as one JSON object, or with
/// `text` as a grid of 9 letters a row, last row first. Returns 0, or 2 when the scene has no
/// level generator.
int printLevelMap(qf::Engine& engine, int level, bool text);

}  // namespace quillfen
