/*
 * Checks on Linux that the in-place and the atomic writer both leave a file with exactly the
 * requested mode, whether it is new or was 0666 before.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

using tarnview::testsupport::TempDir;

// Yields 0 when stat fails, which equals neither tested mode, so a missing file fails the
// comparison. The mask drops the file type bits.
unsigned modeOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(FileIOLinux, FilesGetExactlyTheRequestedMode) {
  for (auto write : {writeFile, writeFileAtomic}) {
    for (unsigned mode : {0600u, 0640u}) {
      TempDir temp;
      const std::string created = temp.path("created");
      ASSERT_TRUE(write(created, "x", mode));
      EXPECT_EQ(modeOf(created), mode) << std::oct << mode;

      // A file that was looser before must not stay so.
      const std::string existing = temp.path("existing");
      ASSERT_EQ(::close(::open(existing.c_str(), O_CREAT | O_WRONLY, 0666)), 0);
      // The umask filters the mode given to open, so 0666 may come out as 0644; chmod is not
      // filtered.
      ASSERT_EQ(::chmod(existing.c_str(), 0666), 0);
      ASSERT_TRUE(write(existing, "x", mode));
      EXPECT_EQ(modeOf(existing), mode) << std::oct << mode;
    }
  }
}

}  // namespace
}  // namespace tarnview::platform
