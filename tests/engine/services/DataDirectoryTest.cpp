// Where the player's files go: the XDG rule on Linux (an empty XDG_DATA_HOME means unset) and a
// lookup for reading that creates nothing.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "engine/services/DataDirectory.h"

namespace qf {
namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  // The old value is copied before setenv, which may invalidate the pointer getenv returned. A
  // null value unsets the variable. Only the pointer to the name is kept, so the name must outlive
  // this object, as a literal does.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // An empty optional means the variable was not set before, so it is unset again and not left as
  // an empty string.
  ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

#if defined(__linux__)
TEST(DataDirectory, AnEmptyXdgDataHomeMeansTheHomeFolder) {
  test::TempFolder home;
  const EnvVar h("HOME", home.path().c_str());
  // The cast gives both entries one type; a bare nullptr beside "" would leave the list's type
  // undeducible.
  for (const char* xdg : {static_cast<const char*>(nullptr), ""}) {
    const EnvVar x("XDG_DATA_HOME", xdg);
    const Result<std::filesystem::path> dir = dataDirectory({}, DataFolderUse::Read);
    ASSERT_TRUE(dir) << dir.error();
    EXPECT_EQ(dir.value(), home.path() / ".local" / "share" / "Quillfen" / "Quillfen") << (xdg ? "empty" : "unset");
  }
  const EnvVar x("XDG_DATA_HOME", (home.path() / "xdg").c_str());
  EXPECT_EQ(dataDirectory({}, DataFolderUse::Read).value(), home.path() / "xdg" / "Quillfen" / "Quillfen");
}

TEST(DataDirectory, ReadingCreatesNothingAndWritingMakesTheFolder) {
  test::TempFolder home;
  const EnvVar h("HOME", home.path().c_str());
  // Otherwise an XDG_DATA_HOME from the surrounding environment would decide the default folder
  // instead of HOME.
  const EnvVar x("XDG_DATA_HOME", nullptr);
  const std::filesystem::path own = home.path() / "own";
  for (const std::filesystem::path& asked : {std::filesystem::path{}, own}) {
    const Result<std::filesystem::path> read = dataDirectory(asked, DataFolderUse::Read);
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(std::filesystem::exists(read.value()));
    // Checks more than the folder itself: a read must not leave parents such as .local behind
    // either.
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
    const Result<std::filesystem::path> written = dataDirectory(asked, DataFolderUse::Write);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written.value(), read.value());
    EXPECT_TRUE(std::filesystem::is_directory(written.value()));
    // Clears what the write made, so the second pass starts from an empty home again and its
    // is_empty check can hold.
    std::filesystem::remove_all(home.path() / (asked.empty() ? ".local" : "own"));
  }
}
#endif

}  // namespace
}  // namespace qf
