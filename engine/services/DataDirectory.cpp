#include "engine/services/DataDirectory.h"

#include <system_error>

#include <SDL.h>

namespace qf {

Result<std::filesystem::path> dataDirectory(const std::filesystem::path& overrideDir) {
  if (!overrideDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(overrideDir, ec);
    if (ec) return Error{overrideDir.string() + ": cannot create the data folder (" + ec.message() + ")"};
    if (!std::filesystem::is_directory(overrideDir, ec))
      return Error{overrideDir.string() + ": the data folder is not a folder"};
    return overrideDir;
  }
  // SDL creates the folder; it needs no SDL_Init and works without a window.
  char* pref = SDL_GetPrefPath("Quillfen", "Quillfen");
  if (pref == nullptr) return Error{std::string("no per-user data folder: ") + SDL_GetError()};
  std::filesystem::path dir(pref);
  SDL_free(pref);
  return dir;
}

}  // namespace qf
