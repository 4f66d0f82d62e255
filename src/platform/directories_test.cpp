/*
 * Checks createDirectories and pathKind in a temporary directory, with missing levels, existing
 * ones and a file in the way.
 */
#include "platform/directories.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/file_io.h"
#include "platform/path.h"
#include "testing/temp_dir.h"

namespace tarnview::platform {
namespace {

using tarnview::testing::TempDir;

TEST(Directories, CreatesMissingAncestorsAndAcceptsExistingOnes) {
  TempDir temp;
  const std::string deep = joinPath(temp.path(), "a", "b", "c");
  // None of a, b and c exists yet, so one call has to create three levels, and the separator at
  // the end must not disturb it.
  ASSERT_TRUE(createDirectories(deep + "/", 0755));
  EXPECT_EQ(pathKind(deep), PathKind::Directory);
  EXPECT_TRUE(createDirectories(deep, 0755));
  // "a/./" is another way to write the existing directory a and must succeed too.
  EXPECT_TRUE(createDirectories(joinPath(temp.path(), "a") + "/./", 0755));
  EXPECT_EQ(pathKind(joinPath(temp.path(), "missing")), PathKind::Missing);
}

TEST(Directories, AFileInTheWayIsAnErrorThatNamesThePath) {
  TempDir temp;
  const std::string file = temp.path("file");
  ASSERT_TRUE(writeFile(file, "x", 0600));
  EXPECT_EQ(pathKind(file), PathKind::Other);

  const base::Status atFile = createDirectories(file, 0755);
  ASSERT_FALSE(atFile);
  EXPECT_EQ(atFile.error().text(), "mkdir " + file + ": not a directory");

  const std::string below = joinPath(file, "sub");
  const base::Status belowFile = createDirectories(below, 0755);
  ASSERT_FALSE(belowFile);
  // This prefix fits a message about the file as well as one about the path below it.
  EXPECT_THAT(belowFile.error().text(), ::testing::StartsWith("mkdir " + file));
  EXPECT_EQ(pathKind(below), PathKind::Missing);
}

}  // namespace
}  // namespace tarnview::platform
