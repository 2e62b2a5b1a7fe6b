// Finding the assets: an installed game's assets beside the binary win over the source tree's.
#include <gtest/gtest.h>

#include "AssetFolder.h"
#include "engine/data/AssetPaths.h"

namespace qf::test {
namespace {

TEST(AssetPaths, PrefersAssetsBesideTheBinaryThenTheSourceTree) {
  AssetFolder installed;  // <dir>/assets with scenes/ inside
  AssetFolder source;
  const std::filesystem::path binDir = installed.root().parent_path();

  auto found = findAssetsDirectory(binDir, source.root());
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value(), binDir / "assets");

  // A build-tree binary has no assets/scenes beside it: the recorded source folder is used.
  std::filesystem::remove_all(installed.root() / "scenes");
  found = findAssetsDirectory(binDir, source.root());
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value(), source.root());

  found = findAssetsDirectory(binDir, source.root() / "missing");
  ASSERT_FALSE(found.ok());
  EXPECT_NE(found.error().find((source.root() / "missing").string()), std::string::npos) << found.error();
}

TEST(AssetPaths, ExecutableDirectoryIsWhereThisTestRuns) {
  const std::filesystem::path dir = executableDirectory();
#ifdef __EMSCRIPTEN__
  // A wasm module has no file of its own: the program takes its preloaded assets.
  EXPECT_TRUE(dir.empty()) << dir;
#else
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(std::filesystem::exists(dir / "data_tests"));
#endif
}

}  // namespace
}  // namespace qf::test
