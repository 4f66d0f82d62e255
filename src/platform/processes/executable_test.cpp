/*
 * Checks that executablePath gives an absolute path to an existing regular file whose name begins
 * with tarnview_tests, so the test program must keep that beginning, while a suffix such as .exe
 * is allowed.
 */
#include "platform/processes/executable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

TEST(ExecutablePath, NamesThisTestProgram) {
  const auto path = executablePath();
  ASSERT_TRUE(path) << path.error().text();
  const std::filesystem::path file = tarnview::testsupport::TempDir::utf8Path(*path);
  EXPECT_TRUE(file.is_absolute()) << *path;
  EXPECT_TRUE(std::filesystem::is_regular_file(file)) << *path;
  EXPECT_THAT(file.filename().string(), ::testing::StartsWith("tarnview_tests")) << *path;
}

}  // namespace
}  // namespace tarnview::platform
