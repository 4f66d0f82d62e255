#include <gtest/gtest.h>
#include <windows.h>

#include "base/text/decimal.h"
#include "platform/processes/command_runner.h"
#include "platform/windows/unique_handle_windows.h"
#include "testsupport/fake_tool.h"

namespace tarnview::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The process printed as the run's output is gone, or ends within the time given.
bool processEnds(const std::string& printedPid, std::chrono::milliseconds within) {
  const std::optional<std::int64_t> pid = base::parseDecimal(printedPid);
  if (!pid) {
    ADD_FAILURE() << "no process id in the output: \"" << printedPid << "\"";
    return false;
  }
  const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(*pid)));
  if (!process.valid()) return true;
  return WaitForSingleObject(process.get(), static_cast<DWORD>(within.count())) == WAIT_OBJECT_0;
}

TEST(CommandRunnerWindows, ArgumentsArriveAsGiven) {
  const CommandResult result =
      run(std::chrono::steady_clock::now() + std::chrono::seconds(30), testsupport::fakeToolPath(),
          {"print-args", "", "two words", R"(say "hi")", R"(C:\dir\)", R"(C:\with space\)",
           "tab\there", "caf\xc3\xa9 \xe2\x9c\x93"});
  EXPECT_EQ(result.output, R"([][two words][say "hi"][C:\dir\][C:\with space\])"
                           "[tab\there][caf\xc3\xa9 \xe2\x9c\x93]");
  EXPECT_FALSE(result.error);
}

// What the child started goes with it at the deadline, so nothing holds the output open either.
TEST(CommandRunnerWindows, EndsTheChildsWholeTreeAtTheDeadline) {
  // Long enough for the child to have started its grandchild, even under Wine.
  constexpr auto kDeadline = 3s;
  const Clock::time_point start = Clock::now();
  const CommandResult result = run(start + kDeadline, testsupport::fakeToolPath(),
                                   {"spawn", "3", "print-pid", "sleep", "60", "sleep", "60"});
  EXPECT_LT(Clock::now() - start, kDeadline + 3s);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->text(), "killed at deadline");
  EXPECT_TRUE(processEnds(result.output, 2s)) << "the grandchild outlived the deadline";
}

// A grandchild still running when the run gives up on the output ends with the run, as it would
// when the agent exits.
TEST(CommandRunnerWindows, EndsWhatTheChildLeftRunningWhenTheRunReturns) {
  const CommandResult result = run(Clock::now() + 30s, testsupport::fakeToolPath(),
                                   {"spawn", "3", "print-pid", "sleep", "30"});
  EXPECT_FALSE(result.error);
  EXPECT_TRUE(processEnds(result.output, 5s)) << "the grandchild outlived the run";
}

}  // namespace
}  // namespace tarnview::platform
