// The look of the game, held against a reference picture: the real program plays a fixed
// script on level 3 in a window (the first touch, then straight ahead) (432 x 936 frame, recorded frame times, so every run sees the
// same frames) and its last frame must match tests/reference/level3-run.png within a small
// tolerance. An accidental change of the look fails here; a wanted one is taken into the
// reference with `make reference` (which runs this test with QF_UPDATE_REFERENCE=1).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/FrameDifference.h"
#include "support/Png.h"

namespace {

namespace fs = std::filesystem;

const fs::path kReference = fs::path(QF_SOURCE_DIR) / "tests" / "reference";

TEST(ReferenceImage, MidRunOfLevelThreeLooksAsItShould) {
  const fs::path shot = fs::temp_directory_path() / ("qf-reference-" + std::to_string(::getpid()) + ".png");
  const std::string command = std::string(QUILLFEN_BINARY) + " --no-audio --screen 540x1170 --level 3 --frames 240 --script " +
                              (kReference / "level3-run.script.json").string() + " --screenshot " + shot.string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const fs::path reference = kReference / "level3-run.png";
  if (std::getenv("QF_UPDATE_REFERENCE")) {
    fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
    fs::remove(shot);
    GTEST_SKIP() << "reference written to " << reference;
  }
  const qf::test::Picture got = qf::test::loadPng(shot);
  const qf::test::Picture want = qf::test::loadPng(reference);
  fs::remove(shot);
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  const qf::test::FrameDifference d = qf::test::frameDifference(got, want);
  EXPECT_LT(d.meanPerPixel, 1.5) << "mean difference per pixel";
  EXPECT_LT(d.strongShare, 0.005) << d.strongPixels << " pixels differ strongly; if the change is wanted, run `make reference`";
}

}  // namespace
