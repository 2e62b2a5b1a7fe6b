#include "engine/services/DataDirectory.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdlib>
#include <system_error>

#include <SDL.h>

namespace qf {
namespace {

constexpr const char* kOrganisation = "Quillfen";
constexpr const char* kApplication = "Quillfen";

#if defined(__linux__) && !defined(__ANDROID__)
// SDL reads XDG_DATA_HOME as set even when it is empty, which puts the folder at the root of the
// disk; the XDG rule says an empty value means unset. SDL would also create the folder, which a
// read must not do.
Result<std::filesystem::path> perUserFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  if (xdg != nullptr && *xdg != '\0') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return Error{"no per-user data folder: neither XDG_DATA_HOME nor HOME is set"};
  }
  return base / kOrganisation / kApplication;
}
#else
Result<std::filesystem::path> perUserFolder() {
  // SDL creates the folder; it needs no SDL_Init and works without a window.
  char* pref = SDL_GetPrefPath(kOrganisation, kApplication);
  if (pref == nullptr) return Error{std::string("no per-user data folder: ") + SDL_GetError()};
  std::filesystem::path dir(pref);
  SDL_free(pref);
  return dir;
}
#endif

}  // namespace

Result<std::filesystem::path> dataDirectory(const std::filesystem::path& overrideDir, DataFolderUse use) {
  Result<std::filesystem::path> dir = overrideDir.empty() ? perUserFolder() : Result<std::filesystem::path>(overrideDir);
  if (!dir || use == DataFolderUse::Read) return dir;
  std::error_code ec;
  std::filesystem::create_directories(dir.value(), ec);
  if (ec) return Error{dir.value().string() + ": cannot create the data folder (" + ec.message() + ")"};
  if (!std::filesystem::is_directory(dir.value(), ec)) return Error{dir.value().string() + ": the data folder is not a folder"};
  return dir;
}

void keepDataFiles() {
#ifdef __EMSCRIPTEN__
  EM_ASM({
    if (Module.quillfenSyncFiles) Module.quillfenSyncFiles();
  });
#endif
}

}  // namespace qf
