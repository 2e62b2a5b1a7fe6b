/*
 * Finds the executable's folder and, from it or else from the source tree's path, the assets
 * folder. Filesystem errors come back as an empty path or an Error, through error_code.
 */
#include "engine/data/AssetPaths.h"

#include <system_error>

namespace qf {

std::filesystem::path executableDirectory() {
#ifdef __EMSCRIPTEN__
  return {};
#else
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
#endif
}

Result<std::filesystem::path> findAssetsDirectory(const std::filesystem::path& executableDir,
                                                  const std::filesystem::path& sourceAssetsDir) {
  std::error_code ec;
  // Without this check an empty folder would give the relative path "assets", which is looked up
  // in the working directory.
  if (!executableDir.empty()) {
    std::filesystem::path beside = executableDir / "assets";
    if (std::filesystem::is_directory(beside / "scenes", ec)) return beside;
  }
  if (!sourceAssetsDir.empty() && std::filesystem::is_directory(sourceAssetsDir, ec)) return sourceAssetsDir;
  return Error{"no assets folder: looked in " + (executableDir / "assets").string() + " and " +
               sourceAssetsDir.string()};
}

}  // namespace qf
