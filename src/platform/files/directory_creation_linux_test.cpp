/*
 * Checks the mode bits of each directory that createDirectories makes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/directory_creation.h"
#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

TEST(DirectoriesLinux, EveryCreatedLevelGetsThePermissionsLessTheUmask) {
  tarnview::testsupport::TempDir temp;
  // The umask belongs to the whole process, so it is restored before any assertion can leave the
  // test.
  const mode_t previous = ::umask(027);
  const base::Status made = createDirectories(temp.path("a/b"), 0755);
  ::umask(previous);
  ASSERT_TRUE(made);
  for (const char* name : {"a", "a/b"}) {
    struct stat info {};
    ASSERT_EQ(::stat(temp.path(name).c_str(), &info), 0);
    // 0755 without the bits of 027 is 0750.
    EXPECT_EQ(info.st_mode & 07777, 0750u) << name;
  }
}

}  // namespace
}  // namespace tarnview::platform
