/*
 * Checks path classification and recursive creation against real temporary directories. Each test
 * builds its own tree, so none depends on another. Error texts are compared only as far as both
 * platforms share them, and the link test skips itself where links cannot be made.
 */
#include "platform/files/directory_creation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/files/path.h"
#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

using tarnview::testsupport::TempDir;

TEST(Directories, CreatesMissingAncestorsAndAcceptsExistingOnes) {
  TempDir temp;
  const std::string deep = joinPath(temp.path(), "a", "b", "c");
  // The trailing slash must not count as one more, nameless level.
  ASSERT_TRUE(createDirectories(deep + "/", 0755));
  EXPECT_EQ(pathKind(deep), PathKind::Directory);
  EXPECT_TRUE(createDirectories(deep, 0755));
  // A "." component names a directory that already exists, so it has to pass as success.
  EXPECT_TRUE(createDirectories(joinPath(temp.path(), "a") + "/./", 0755));
  EXPECT_EQ(pathKind(joinPath(temp.path(), "missing")), PathKind::Missing);
}

TEST(Directories, AFileInTheWayIsAnErrorThatNamesThePath) {
  TempDir temp;
  const std::string file = temp.path("file");
  ASSERT_TRUE(writeFile(file, "x", 0600));
  EXPECT_EQ(pathKind(file), PathKind::Other);

  // The file is the last component here, and the whole text is fixed, the same on every platform.
  const base::Status atFile = createDirectories(file, 0755);
  ASSERT_FALSE(atFile);
  EXPECT_EQ(atFile.error().text(), "mkdir " + file + ": not a directory");

  const std::string below = joinPath(file, "sub");
  const base::Status belowFile = createDirectories(below, 0755);
  ASSERT_FALSE(belowFile);
  // Only the start is compared, so the error may name either the file or the path below it.
  EXPECT_THAT(belowFile.error().text(), ::testing::StartsWith("mkdir " + file));
  EXPECT_EQ(pathKind(below), PathKind::Missing);
}

TEST(Directories, IsDirectoryOnlyForDirectories) {
  const TempDir dir;
  std::filesystem::create_directory(dir.dir() / "sub");
  std::ofstream(dir.dir() / "file.txt") << "x";
  EXPECT_TRUE(isDirectory(dir.path("sub")));
  EXPECT_FALSE(isDirectory(dir.path("file.txt")));
  EXPECT_FALSE(isDirectory(dir.path("missing")));
  EXPECT_FALSE(isDirectory(""));
}

TEST(Directories, IsDirectoryFollowsLinks) {
  const TempDir dir;
  std::filesystem::create_directory(dir.dir() / "target");
  std::ofstream(dir.dir() / "file.txt") << "x";
  std::error_code error;
  // The error_code overload reports a refusal instead of throwing, which lets the test skip.
  std::filesystem::create_directory_symlink(dir.dir() / "target", dir.dir() / "link", error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  std::filesystem::create_symlink(dir.dir() / "file.txt", dir.dir() / "file-link", error);
  std::filesystem::create_directory_symlink(dir.dir() / "gone", dir.dir() / "dangling", error);
  EXPECT_TRUE(isDirectory(dir.path("link")));
  EXPECT_FALSE(isDirectory(dir.path("file-link")));
  EXPECT_FALSE(isDirectory(dir.path("dangling")));
}

}  // namespace
}  // namespace tarnview::platform
