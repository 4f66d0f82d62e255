/*
 * Checks the exact text a logger appends to a file and, in a child process, that fatal ends the
 * process.
 */
#include "platform/output/process_logger.h"

#include <gtest/gtest.h>

#include "platform/files/whole_file.h"
#include "platform/local_time.h"
#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

TEST(ProcessLogger, FileOutputAppendsWholeLines) {
  tarnview::testsupport::TempDir temp;
  const std::string path = temp.path("agent.log");
  ASSERT_TRUE(writeFile(path, "earlier run\n", 0640));
  {
    auto file = File::open(path, OpenMode::Append, 0640);
    ASSERT_TRUE(file) << file.error().text();
    // The fixed clock stands 86399 seconds after the epoch, which is 23:59:59 on 1970/01/01;
    // setUTC makes that hold in every time zone.
    base::Logger logger(
        fileOutput(std::move(*file)),
        [] { return std::chrono::system_clock::time_point{std::chrono::seconds(86399)}; },
        localTime);
    logger.setUTC(true);
    logger.log("daemon started");
    // A message that brings its own newline must not leave an empty line behind.
    logger.log("scan done\n");
  }
  EXPECT_EQ(readFile(path).value_or("<unreadable>"),
            "earlier run\n"
            "1970/01/01 23:59:59 daemon started\n"
            "1970/01/01 23:59:59 scan done\n");
}

TEST(ProcessLoggerDeathTest, FatalGoesToStandardErrorAndExitsWithOne) {
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  // The dots match any date and time, since this logger reads the real clock.
  EXPECT_EXIT(processLogger().fatal("fatal test line"), ::testing::ExitedWithCode(1),
              "..../../.. ..:..:.. fatal test line");
}

}  // namespace
}  // namespace tarnview::platform
