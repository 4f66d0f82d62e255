/*
 * Checks isPlainDirectory on a directory with a non-ASCII name, a regular file, a missing path and
 * a symbolic link to that directory; of these, the real directory alone may pass.
 */
#include "platform/plain_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_io.h"
#include "testing/temp_dir.h"

namespace tarnview::platform {
namespace {

TEST(PlainDirectory, OnlyDirectoriesThemselves) {
  testing::TempDir dir;
  std::filesystem::create_directory(testing::TempDir::utf8Path(dir.path("Änne")));
  ASSERT_TRUE(writeFile(dir.path("file"), "x", 0600));
  EXPECT_TRUE(isPlainDirectory(dir.path("Änne")));
  EXPECT_FALSE(isPlainDirectory(dir.path("file")));
  EXPECT_FALSE(isPlainDirectory(dir.path("missing")));

  // With an error_code the call reports a refused link instead of throwing.
  std::error_code error;
  std::filesystem::create_directory_symlink(testing::TempDir::utf8Path(dir.path("Änne")),
                                            dir.dir() / "link", error);
  // Windows refuses links to accounts without the privilege to create them.
  if (!error) {
    EXPECT_FALSE(isPlainDirectory(dir.path("link")));
  }
}

}  // namespace
}  // namespace tarnview::platform
