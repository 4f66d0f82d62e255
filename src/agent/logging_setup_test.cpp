/*
 * Runs setupLoggingIn on real temporary directories with a logger of fixed clock and zone, then
 * logs one line and looks where it landed. The prefix shows which path was taken: 00:30 is UTC and
 * belongs to the file, 02:30 is local time and belongs to the fallback. The cases cover appending,
 * a missing directory, links, rotation and a log that cannot be opened.
 */
#include "agent/logging_setup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/files/directory_creation.h"
#include "platform/files/whole_file.h"
#include "testsupport/directory_links.h"
#include "testsupport/temp_dir.h"

namespace tarnview::agent {
namespace {

using ::testing::MatchesRegex;

// A logger whose clock says 2026-01-02 00:30 UTC and whose "local" zone is two hours east.
struct TestLogger {
  std::string standardError;
  // The output keeps a pointer to this object, which must therefore stay in place for as long as
  // the logger may write.
  base::Logger::Output fallback() {
    return [this](std::string_view line) { standardError += line; };
  }
  // Starts with an output that drops its lines, so text in standardError can only have come
  // through the fallback.
  base::Logger logger{[](std::string_view) {},
                      [] {
                        using namespace std::chrono;
                        return sys_days{2026y / 1 / 2} + 30min;
                      },
                      [](std::chrono::system_clock::time_point) {
                        return base::CivilTime{2026, 1, 2, 2, 30, 0, 7200};
                      }};
};

// The marker text tells a file that cannot be read from an empty one.
std::string logFile(const testsupport::TempDir& dir, const char* name = "logs/agent.log") {
  return platform::readFile(dir.path(name)).value_or("<missing>");
}

TEST(LoggingSetup, WritesToTheFileAloneWithUtcPrefixes) {
  testsupport::TempDir dir;
  TestLogger t;
  ASSERT_TRUE(platform::createDirectories(dir.path("logs"), 0755));
  // A line already in the file shows that it is opened for appending and not truncated.
  ASSERT_TRUE(platform::writeFile(dir.path("logs/agent.log"), "earlier line\n", 0600));

  setupLoggingIn(t.logger, t.fallback(), dir.path("logs"));
  t.logger.log("tarnview starting");

  EXPECT_EQ(logFile(dir), "earlier line\n2026/01/02 00:30:00 tarnview starting\n");
  EXPECT_EQ(t.standardError, "");
}

TEST(LoggingSetup, CreatesTheMissingLogDirectoryInTheStateDirectory) {
  testsupport::TempDir dir;
  TestLogger t;
  ASSERT_TRUE(platform::createDirectories(dir.path("state"), 0700));
  setupLoggingIn(t.logger, t.fallback(), dir.path("state/logs"));
  t.logger.log("x");
  EXPECT_EQ(logFile(dir, "state/logs/agent.log"), "2026/01/02 00:30:00 x\n");
}

// A link swapped in for the state directory or its log directory after they were secured would
// carry root's log lines (and the mode change) to a file of the planter's choosing.
TEST(LoggingSetup, NoLinkOnTheWayToTheLogIsFollowed) {
  struct Case {
    const char* link;  // made to point at "victim"
    const char* logDir;
  };
  // With "state" linked, a followed path would end in victim/logs/agent.log; with "state/logs"
  // linked, in victim/agent.log. Both places are checked below.
  for (const Case c : {Case{"state", "state/logs"}, Case{"state/logs", "state/logs"}}) {
    SCOPED_TRACE(c.link);
    testsupport::TempDir dir;
    testsupport::DirectoryLinks links;
    TestLogger t;
    // The link takes the name "state" itself in the first case, so no directory may be there yet.
    if (std::string(c.link) != "state") {
      ASSERT_TRUE(platform::createDirectories(dir.path("state"), 0700));
    }
    ASSERT_TRUE(platform::createDirectories(dir.path("victim"), 0755));
    if (!links.make(dir.path("victim"), dir.path(c.link))) GTEST_SKIP() << "no links here";

    EXPECT_FALSE(setupLoggingIn(t.logger, t.fallback(), dir.path(c.logDir)));
    t.logger.log("x");

    EXPECT_EQ(logFile(dir, "victim/agent.log"), "<missing>");
    EXPECT_EQ(logFile(dir, "victim/logs/agent.log"), "<missing>");
    EXPECT_THAT(t.standardError, MatchesRegex(".* x\n"));
  }
}

TEST(LoggingSetup, RotatesOnlyAFileLargerThanTheThreshold) {
  // 5242880 bytes, exactly the threshold, must stay; 5242881 must move.
  for (const std::int64_t size : {kLogRotationBytes, kLogRotationBytes + 1}) {
    SCOPED_TRACE(size);
    testsupport::TempDir dir;
    TestLogger t;
    ASSERT_TRUE(platform::createDirectories(dir.path("logs"), 0755));
    // An older generation is already there: a rotation replaces it, and without one it must keep
    // its text.
    ASSERT_TRUE(platform::writeFile(dir.path("logs/agent.log.1"), "oldest", 0600));
    const std::string big(static_cast<std::size_t>(size), 'x');
    ASSERT_TRUE(platform::writeFile(dir.path("logs/agent.log"), big, 0600));

    setupLoggingIn(t.logger, t.fallback(), dir.path("logs"));
    t.logger.log("new");

    const bool rotated = size > kLogRotationBytes;
    EXPECT_EQ(logFile(dir, "logs/agent.log.1") == big, rotated);
    // The new line is 24 bytes: 20 for "2026/01/02 00:30:00 " and 4 for "new" with its line feed.
    // After a rotation it is alone in the file.
    EXPECT_EQ(logFile(dir).size(), rotated ? 24u : big.size() + 24u);
  }
}

TEST(LoggingSetup, UnopenableFileLeavesStandardErrorInLocalTime) {
  testsupport::TempDir dir;
  // A regular file stands where the state directory should be, so opening that directory fails
  // before any log file is reached.
  ASSERT_TRUE(platform::writeFile(dir.path("not-a-dir"), "", 0600));
  TestLogger t;
  setupLoggingIn(t.logger, t.fallback(), dir.path("not-a-dir/logs"));
  t.logger.log("still here");
  EXPECT_EQ(t.standardError, "2026/01/02 02:30:00 still here\n");
}

}  // namespace
}  // namespace tarnview::agent
