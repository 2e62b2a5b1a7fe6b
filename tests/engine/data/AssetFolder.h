#pragma once
// A throwaway assets folder (scenes/, templates/) for loader tests, removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace qf::test {

class AssetFolder {
 public:
  AssetFolder() {
    // A folder of its own even where every test program has the same process id (the web build).
    std::string pattern = (std::filesystem::temp_directory_path() / "qf_data_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = std::filesystem::path(pattern) / "assets";
    std::filesystem::create_directories(root_ / "scenes");
    std::filesystem::create_directories(root_ / "templates");
  }
  ~AssetFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_.parent_path(), ec);
  }
  AssetFolder(const AssetFolder&) = delete;
  AssetFolder& operator=(const AssetFolder&) = delete;

  /// Writes `text` to `relative` (e.g. "scenes/Main.json") and returns the full path.
  std::filesystem::path write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  [[nodiscard]] const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace qf::test
