#include <gtest/gtest.h>

#include "platform/processes/command_runner.h"

namespace tarnview::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A grandchild that left the child's process group outlives the kill and holds the output
// open; the runner gives up 5 seconds after the kill rather than waiting for it.
TEST(CommandRunnerLinux, StopsReadingFiveSecondsAfterAKilledChild) {
  // Long enough for the child to have started its grandchild.
  constexpr auto kDeadline = 3s;
  const Clock::time_point start = Clock::now();
  const CommandResult result =
      run(start + kDeadline, "/bin/sh", {"-c", "setsid sleep 20 & exec sleep 60"});
  const auto elapsed = Clock::now() - start;
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->text(), "killed at deadline");
  EXPECT_GT(elapsed, kDeadline + 4s);
  EXPECT_LT(elapsed, kDeadline + 7s);
}

}  // namespace
}  // namespace tarnview::platform
