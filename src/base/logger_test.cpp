/*
 * Drives the logger with a fixed clock, a made-up zone and an output that keeps what it gets, so
 * that whole lines can be compared exactly. The tests cover the prefix in both zones, line ends, a
 * switch of output, many threads logging at once, and the exit in fatal().
 */
#include "base/logger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

namespace tarnview::base {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

system_clock::time_point unixTime(std::int64_t s) { return system_clock::time_point{seconds(s)}; }

// A machine whose local zone is a fixed offset east of UTC.
Logger::LocalTime zoneEastBy(int offsetSeconds) {
  return [offsetSeconds](system_clock::time_point t) { return civilTime(t, offsetSeconds); };
}

struct Captured {
  std::vector<std::string> lines;
  // The returned function holds a pointer to this object, so a Captured must stay in place and
  // outlive the logger's use of it; the tests declare it first.
  Logger::Output output() {
    return [this](std::string_view line) { lines.emplace_back(line); };
  }
};

struct PrefixCase {
  std::int64_t unixSeconds;
  int offset;
  std::string local;
  std::string utc;
};

TEST(Logger, PrefixInLocalTimeThenUTC) {
  // Both instants fall on the leap day in UTC. In the second, 15:30 plus 9 hours passes midnight,
  // so the local date must roll over to the first of March.
  const PrefixCase cases[] = {
      // 23:30 two hours east of UTC is 21:30 UTC the same day.
      {1709242200, 2 * 3600, "2024/02/29 23:30:00 started\n", "2024/02/29 21:30:00 started\n"},
      // 00:30 nine hours east is still the previous day in UTC.
      {1709220600, 9 * 3600, "2024/03/01 00:30:00 started\n", "2024/02/29 15:30:00 started\n"},
  };
  for (const PrefixCase& c : cases) {
    Captured captured;
    Logger logger(
        captured.output(), [&] { return unixTime(c.unixSeconds); }, zoneEastBy(c.offset));
    logger.log("started");
    logger.setUTC(true);
    logger.log("started");
    EXPECT_EQ(captured.lines, (std::vector<std::string>{c.local, c.utc}));
  }
}

TEST(Logger, EndsEveryLineWithExactlyOneBreak) {
  Captured captured;
  Logger logger(
      captured.output(), [] { return unixTime(0); }, zoneEastBy(0));
  logger.log("plain");
  logger.log("already ended\n");
  logger.log("");
  logger.log("two\nparts");
  // Only the end of a message is looked at, so the break inside the last one stays and its second
  // part gets no prefix.
  EXPECT_EQ(captured.lines, (std::vector<std::string>{
                                "1970/01/01 00:00:00 plain\n",
                                "1970/01/01 00:00:00 already ended\n",
                                "1970/01/01 00:00:00 \n",
                                "1970/01/01 00:00:00 two\nparts\n",
                            }));
}

TEST(Logger, SwitchedOutputGetsLaterLinesOnly) {
  Captured first;
  Captured second;
  Logger logger(
      first.output(), [] { return unixTime(0); }, zoneEastBy(0));
  logger.log("one");
  logger.setOutput(second.output());
  logger.log("two");
  ASSERT_EQ(first.lines.size(), 1u);
  // Must stop the test on failure, as lines[0] is read next.
  ASSERT_EQ(second.lines.size(), 1u);
  EXPECT_EQ(second.lines[0], "1970/01/01 00:00:00 two\n");
}

TEST(Logger, LinesFromManyThreadsStayWhole) {
  // The output appends byte by byte, so any overlap of two calls would tear a line.
  std::string written;
  Logger logger(
      [&](std::string_view line) {
        // The string has no lock of its own; the logger's mutex is all that keeps these appends
        // apart.
        for (char c : line) written.push_back(c);
      },
      [] { return unixTime(0); }, zoneEastBy(0));
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, because the loop changes it while threads run.
    threads.emplace_back([&logger, t] {
      for (int i = 0; i < kLines; ++i) {
        logger.log("thread " + std::to_string(t) + " line " + std::to_string(i));
      }
    });
  }
  // Joining first makes sure that no append is still under way when the text is read.
  for (std::thread& t : threads) t.join();

  std::istringstream in(written);
  // Holds the line number due next from each thread: threads may mix freely, but each one's own
  // lines must come in order and without gaps.
  std::vector<int> next(kThreads, 0);
  int total = 0;
  for (std::string line; std::getline(in, line); ++total) {
    int t = -1;
    int i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "1970/01/01 00:00:00 thread %d line %d", &t, &i), 2)
        << line;
    // The number is used as an index into next below, so a wrong one must stop the test here.
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    // sscanf ignores what follows the last number, so the whole line is compared as well.
    EXPECT_EQ(line,
              "1970/01/01 00:00:00 thread " + std::to_string(t) + " line " + std::to_string(i));
    EXPECT_EQ(i, next[t]++) << line;
  }
  EXPECT_EQ(total, kThreads * kLines);
}

TEST(LoggerDeathTest, FatalWritesTheLineAndExitsWithOne) {
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  // The statement runs in a child process, so its exit does not end the test program. The pattern
  // is matched against the child's stderr, which is why the output writes there.
  EXPECT_EXIT(
      {
        Logger logger(
            [](std::string_view line) { std::fwrite(line.data(), 1, line.size(), stderr); },
            [] { return unixTime(0); }, zoneEastBy(0));
        logger.fatal("cannot continue");
      },
      testing::ExitedWithCode(1), "1970/01/01 00:00:00 cannot continue");
}

}  // namespace
}  // namespace tarnview::base
