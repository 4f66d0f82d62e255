/*
 * Covers the Linux open of users' files with pipes, devices and a file replaced by rename. A
 * refusal has to come promptly, so the first test runs under a time limit. The second compares
 * inode identity, as both files are empty.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/directory_listing.h"
#include "platform/files/user_file.h"
#include "testsupport/path_swapper.h"
#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

using tarnview::testsupport::TempDir;

// Each would block an ordinary open, or hand the agent an endless stream.
TEST(UserFileLinux, RefusesPipesAndDevicesWithoutWaiting) {
  TempDir temp;
  const std::string fifo = temp.path("entry.desktop");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string deviceLink = temp.path("model.gguf");
  ASSERT_EQ(::symlink("/dev/zero", deviceLink.c_str()), 0);

  const bool finished = testsupport::finishesWithin(
      [&] {
        // Each path is refused differently: the link by O_NOFOLLOW in the open itself, the FIFO
        // and /dev/null only by the check for a regular file after a non-blocking open.
        for (const std::string& path : {fifo, deviceLink, std::string("/dev/null")}) {
          const auto read = readUserFilePrefix(path, 16);
          EXPECT_FALSE(read) << path << " gave " << read.value().size() << " bytes";
        }
      },
      std::chrono::seconds(10), fifo);
  EXPECT_TRUE(finished) << "the open waited on the pipe";
}

// The walk and the matchers look with lstat before they open.
TEST(UserFileLinux, AnEarlierLstatMustNameTheSameFile) {
  TempDir temp;
  const std::string path = temp.path("config.json");
  const std::string other = temp.path("other");
  ASSERT_EQ(::close(::creat(path.c_str(), 0600)), 0);
  // Both files exist at once, so their inode numbers are sure to differ.
  ASSERT_EQ(::close(::creat(other.c_str(), 0600)), 0);
  const auto seen = statNoFollow(path);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(UserFile::open(path, &*seen));
  // The path is unchanged but now leads to the inode of the other file, so the earlier lstat no
  // longer matches.
  ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
  EXPECT_FALSE(UserFile::open(path, &*seen));
}

}  // namespace
}  // namespace tarnview::platform
