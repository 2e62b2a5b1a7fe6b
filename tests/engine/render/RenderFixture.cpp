/*
 * Saves the renderer's last frame as a PNG named after the running test suite and the given name,
 * then reads that file back.
 */
#include "RenderFixture.h"
#include "support/OutputDir.h"


namespace qf::test {

Picture RenderFixture::shoot(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path path =
      outputDir() / (std::string(info->test_suite_name()) + "." + name + ".png");
  Status st = renderer->saveScreenshot(path);
  EXPECT_TRUE(st.ok()) << (st.ok() ? "" : st.error());
  return loadPng(path);
}

}  // namespace qf::test
