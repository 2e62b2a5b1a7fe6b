#pragma once
// Where a test leaves files for a person to look at (screenshots of the renderer's tests): a
// folder under the test's own build folder, never the source tree or the current folder.
// Files nobody needs after the test go to ::testing::TempDir() instead.

#include <filesystem>

namespace qf::test {

/// `<build folder of the test>/output`; not created here (saving a screenshot creates it).
inline std::filesystem::path outputDir() { return QF_TEST_OUTPUT_DIR; }

}  // namespace qf::test
