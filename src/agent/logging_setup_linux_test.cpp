/*
 * Checks the POSIX modes that logging setup leaves on the log directory and on the log file, new
 * or already there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "agent/logging_setup.h"
#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::agent {
namespace {

unsigned modeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(LoggingSetupLinux, DirectoryIs0755AndAnExistingFileBecomes0640) {
  testsupport::TempDir dir;
  base::Logger logger([](std::string_view) {}, std::chrono::system_clock::now,
                      [](std::chrono::system_clock::time_point) { return base::CivilTime{}; });
  setupLoggingIn(
      logger, [](std::string_view) {}, dir.path("logs"));
  // The mask can only be read by setting it, so it is put back at once.
  const mode_t umask = ::umask(0);
  ::umask(umask);
  EXPECT_EQ(modeOf(dir.path("logs")), 0755u & ~umask);
  EXPECT_EQ(modeOf(dir.path("logs/agent.log")), 0640u);

  // A creation mode has no effect on a file that exists, so only the explicit permission change
  // can bring 0666 down to 0640.
  ASSERT_EQ(::chmod(dir.path("logs/agent.log").c_str(), 0666), 0);
  setupLoggingIn(
      logger, [](std::string_view) {}, dir.path("logs"));
  EXPECT_EQ(modeOf(dir.path("logs/agent.log")), 0640u);
}

}  // namespace
}  // namespace tarnview::agent
