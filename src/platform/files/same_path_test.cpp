/*
 * Checks path comparison by spelling and by identity, and the file copy that shares these helpers,
 * on real files in a temporary directory.
 */
#include "platform/files/same_path.h"

#include <gtest/gtest.h>

#include "platform/files/open_file.h"
#include "platform/files/path.h"
#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

TEST(SamePath, OneFileUnderTwoSpellings) {
  testsupport::TempDir dir;
  const std::string file = dir.path("agent.exe");
  ASSERT_TRUE(writeFile(file, "MZ", 0755));
  // "sub" is never created, so on Linux stat fails on this spelling and only the cleaned text can
  // match.
  const std::string dotted = joinPath(dir.path("."), "sub", "..", "agent.exe");

  EXPECT_TRUE(samePath(file, file));
  EXPECT_TRUE(samePath(file, dotted));
  // other.exe does not exist, so both the text comparison and the disk lookup must say no.
  EXPECT_FALSE(samePath(file, dir.path("other.exe")));
}

TEST(SamePath, DistinctFilesWithEqualContentDiffer) {
  testsupport::TempDir dir;
  ASSERT_TRUE(writeFile(dir.path("a"), "same", 0644));
  ASSERT_TRUE(copyFile(dir.path("a"), dir.path("b")));

  EXPECT_FALSE(samePath(dir.path("a"), dir.path("b")));
  EXPECT_EQ(*readFile(dir.path("b")), "same");
}

TEST(CopyFile, ReplacesTheDestinationAndNamesAMissingSource) {
  testsupport::TempDir dir;
  ASSERT_TRUE(writeFile(dir.path("new"), "v2", 0644));
  ASSERT_TRUE(writeFile(dir.path("installed"), "version one, longer", 0755));

  // The old content is longer than the new, so a copy that failed to truncate would leave a
  // visible tail.
  ASSERT_TRUE(copyFile(dir.path("new"), dir.path("installed")));
  EXPECT_EQ(*readFile(dir.path("installed")), "v2");

  const base::Status missing = copyFile(dir.path("absent"), dir.path("installed"));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().text().find("absent"), std::string::npos) << missing.error().text();
}

}  // namespace
}  // namespace tarnview::platform
