#pragma once
// A throwaway assets folder (scenes/, templates/) for loader tests, removed afterwards.

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace qf::test {

class AssetFolder {
 public:
  AssetFolder() {
    static int counter = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("qf_data_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)) / "assets";
    std::filesystem::remove_all(root_.parent_path());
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
