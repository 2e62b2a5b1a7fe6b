#pragma once
// Where the program's assets are. An installed game keeps them in `assets/` beside the binary;
// a build run from the source tree uses the tree's `assets/`, whose path is recorded at build
// time. Either way the program finds them from any working directory.

#include <filesystem>
#include <string_view>

#include "engine/core/Result.h"

namespace qf {

/// Folder of the running executable (from /proc/self/exe); empty when it cannot be told, and
/// always on the web, where the program is a wasm module, not a file (under node, the
/// /proc/self/exe it would see is node's own).
[[nodiscard]] std::filesystem::path executableDirectory();

/// The assets folder: `<executable folder>/assets` when it holds a `scenes` folder, else
/// `sourceAssetsDir` (recorded at build time) when it exists. Fails naming both places tried.
[[nodiscard]] Result<std::filesystem::path> findAssetsDirectory(const std::filesystem::path& executableDir,
                                                                const std::filesystem::path& sourceAssetsDir);

}  // namespace qf
