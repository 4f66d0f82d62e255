/*
 * Checks the permission bits that WriteConfigFile gives a new directory and file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "config/config_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::config {
namespace {

// Returns 0 when stat fails, which matches neither expected mode.
unsigned modeOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(ConfigFileLinux, SecretFileInDirectoriesOpenToRead) {
  tarnview::testsupport::TempDir temp;
  // With a umask of 0 the bits on disk are those requested; 022 would make a directory asked for
  // as 0777 look right.
  const mode_t previous = ::umask(0);
  const base::Status written = WriteConfigFile(temp.path("state/config.json"), Config{});
  ::umask(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(modeOf(temp.path("state")), 0755u);
  EXPECT_EQ(modeOf(temp.path("state/config.json")), 0600u);
}

}  // namespace
}  // namespace tarnview::config
