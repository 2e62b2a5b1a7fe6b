// Whole-file reads and writes: what is not a regular file of a bounded size is never read, and
// a write that did not reach the file is a failure with the OS's reason.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/WholeFile.h"

namespace {

namespace fs = std::filesystem;

class WholeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of its own even where every test program has the same process id (the web build).
    std::string pattern = (fs::temp_directory_path() / "qf-whole-file-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(WholeFile, WritesCreateTheFoldersAndReadBackWithinTheBound) {
  const fs::path file = dir / "a" / "b" / "c.bin";
  const std::string bytes("one\0two", 7);
  ASSERT_TRUE(qf::writeWholeFile(file, bytes).ok());
  ASSERT_TRUE(qf::writeWholeFile(file, bytes).ok()) << "a second write replaces the first";
  const qf::Result<std::string> back = qf::readWholeFile(file, bytes.size());
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value(), bytes);
  fs::create_symlink(file, dir / "link.bin");
  EXPECT_TRUE(qf::readWholeFile(dir / "link.bin", 7).ok()) << "a link to a regular file is followed";
}

TEST_F(WholeFile, ReadsRefuseWhatIsNotARegularFileOfTheAllowedSize) {
  ASSERT_TRUE(qf::writeWholeFile(dir / "eight.bin", "12345678").ok());
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "endless");
  struct Case {
    fs::path path;
    const char* message;
  };
  std::vector<Case> cases = {
      {dir / "eight.bin", "8 bytes, more than the 7 allowed"},
      {dir / "endless", "not a regular file"},
      {dir, "not a regular file"},
      {dir / "missing", "cannot read: No such file or directory"},
  };
  // Opening a pipe would wait for a writer for ever. The web build's file system (node's, seen
  // from wasm) makes a plain file of a mkfifo, which is no pipe to test with.
  if (fs::is_fifo(dir / "pipe")) cases.push_back({dir / "pipe", "not a regular file"});
  for (const auto& c : cases) {
    const qf::Result<std::string> r = qf::readWholeFile(c.path, 7);
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_NE(r.error().find(c.path.string() + ": " + c.message), std::string::npos) << r.error();
  }
}

TEST_F(WholeFile, AWriteThatDoesNotReachTheFileFailsWithTheReason) {
  ASSERT_TRUE(qf::writeWholeFile(dir / "plain", "x").ok());
  const struct {
    fs::path path;
    const char* message;
  } cases[] = {
      {"/dev/full", "/dev/full: cannot write it: No space left on device"},  // buffered, fails on the flush
      {dir / "plain" / "under-a-file.png", "cannot create the folder"},
      {dir, "cannot open it for writing: Is a directory"},
  };
  for (const auto& c : cases) {
    const qf::Status s = qf::writeWholeFile(c.path, std::string(100, 'x'));
    ASSERT_FALSE(s.ok()) << c.path;
    EXPECT_NE(s.error().find(c.message), std::string::npos) << s.error();
  }
}

}  // namespace
