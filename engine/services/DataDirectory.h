#pragma once
// Where the game keeps the player's files (settings store, analytics outbox).

#include <filesystem>

#include "engine/core/Result.h"

namespace qf {

/// The per-user data folder: `overrideDir` when not empty (the program's --data-dir), else the
/// platform's per-user folder for the game (SDL_GetPrefPath). The folder is created when
/// missing. Fails, saying why, when no folder can be had.
[[nodiscard]] Result<std::filesystem::path> dataDirectory(const std::filesystem::path& overrideDir = {});

}  // namespace qf
