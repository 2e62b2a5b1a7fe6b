#pragma once
// Where the game keeps the player's files (settings store, analytics outbox).

#include <filesystem>

#include "engine/core/Result.h"

namespace qf {

/// Whether looking the data folder up may create it.
enum class DataFolderUse {
  /// Saving: a missing folder is created.
  Write,
  /// Reading only (an export): nothing is created; the folder may not exist.
  Read,
};

/// The per-user data folder: `overrideDir` when not empty (the program's --data-dir), else the
/// platform's per-user folder for the game: on Linux `$XDG_DATA_HOME/Quillfen/Quillfen/`, where
/// an unset or empty XDG_DATA_HOME means `~/.local/share` (the XDG rule); elsewhere SDL's
/// per-user folder. With DataFolderUse::Write the folder is created when missing. Fails, saying
/// why, when no folder can be had.
[[nodiscard]] Result<std::filesystem::path> dataDirectory(const std::filesystem::path& overrideDir = {},
                                                          DataFolderUse use = DataFolderUse::Write);

/// Tells the platform that files of the data folder were just written. A web page's folder
/// lives in memory and the page copies it to the browser's IndexedDB when told (web/index.html);
/// elsewhere the files are on disk already and this does nothing.
void keepDataFiles();

}  // namespace qf
