/*
 * Checks that writing the status over an existing file created with the wider mode 0666 leaves it
 * at exactly 0640, so replacing a file also settles its permissions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "agent/status_file.h"
#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::agent {
namespace {

TEST(StatusFileLinux, ExistingFileGetsMode0640) {
  testsupport::TempDir dir;
  ASSERT_TRUE(platform::writeFile(dir.path("status.json"), "old", 0666));
  writeStatus(dir.path(), StatusRecord{});
  struct stat info {};
  ASSERT_EQ(::stat(dir.path("status.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace tarnview::agent
