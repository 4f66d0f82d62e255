/*
 * Runs small child programs through run and runEnv and checks what comes back: the trimmed output,
 * whether it was cut, and the error text. runTest turns a relative timeout into the absolute
 * deadline that run takes, and errorText flattens the optional error, so one comparison covers
 * success and failure alike. The timing cases measure steady-clock time around the whole call,
 * with bounds looser than the nominal delays.
 */
#include "platform/processes/command_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/processes/env.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_children.h"

namespace tarnview::platform {
namespace {

using namespace std::chrono_literals;
using testsupport::TestCommand;
using Clock = std::chrono::steady_clock;

CommandResult runTest(const TestCommand& command, std::chrono::milliseconds timeout = 30s) {
  return run(Clock::now() + timeout, command.executable, command.arguments);
}

std::string errorText(const CommandResult& result) {
  return result.error ? result.error->text() : "<none>";
}

// The child prints 10,485,760 bytes, of which the first 8,388,608 are kept. Losing the rest sets
// cut but is not an error.
TEST(CommandRunner, KeepsTheFirstEightMebibytesOfALargeOutput) {
  const CommandResult result = runTest(testsupport::printingBytes(10 * 1024 * 1024));
  EXPECT_EQ(errorText(result), "<none>");
  ASSERT_EQ(result.output.size(), 8'388'608u);
  EXPECT_TRUE(result.cut);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, megabytes of them, on
  // a mismatch.
  EXPECT_TRUE(result.output == testsupport::patternBytes(8'388'608)) << "the kept bytes differ";
}

TEST(CommandRunner, TrimsTheOutputAndReportsTheExitCodeBesideIt) {
  struct Case {
    std::string printed;
    int exitCode;
    std::string output;
    std::string error;
  };
  // Trimming takes Unicode spaces as well as ASCII ones but leaves the space between words. A
  // non-zero exit code becomes the error and does not discard the output.
  const Case cases[] = {
      {"\n\n  word \r\n\t\n", 0, "word", "<none>"},
      {"\xe3\x80\x80two words\xc2\xa0\n", 0, "two words", "<none>"},  // U+3000, U+00A0
      {"partial result\n", 1, "partial result", "exit status 1"},
      {"", 3, "", "exit status 3"},
  };
  for (const Case& c : cases) {
    const CommandResult result = runTest(testsupport::printingThenExiting(c.printed, c.exitCode));
    EXPECT_EQ(result.output, c.output) << c.printed;
    EXPECT_EQ(errorText(result), c.error) << c.printed;
    EXPECT_FALSE(result.cut) << c.printed;
  }
}

TEST(CommandRunner, KillsAChildAtTheDeadline) {
  const Clock::time_point start = Clock::now();
  const CommandResult result = runTest(testsupport::sleeping(60), 300ms);
  EXPECT_LT(Clock::now() - start, 3s);
  EXPECT_EQ(errorText(result), "killed at deadline");
}

// The child exits cleanly while its grandchild still holds the output open, so reading ends about
// 5 seconds later, well before the 30 second deadline. That is not an error, and what was read is
// kept.
TEST(CommandRunner, StopsReadingFiveSecondsAfterAChildThatExited) {
  const Clock::time_point start = Clock::now();
  const CommandResult result = runTest(testsupport::exitingWhileGrandchildHoldsOutput("done", 20));
  const auto elapsed = Clock::now() - start;
  EXPECT_EQ(result.output, "done");
  EXPECT_EQ(errorText(result), "<none>");
  EXPECT_GT(elapsed, 4s);
  EXPECT_LT(elapsed, 8s);
}

// Output is read past the child's exit, so both pieces arrive, joined in order.
TEST(CommandRunner, KeepsOutputWrittenAfterTheChildExited) {
  const CommandResult result = runTest(testsupport::exitingBeforeGrandchildWritesLate());
  EXPECT_EQ(result.output, "earlylate");
  EXPECT_EQ(errorText(result), "<none>");
}

TEST(CommandRunner, AGivenEnvironmentReplacesTheInheritedOne) {
  // Changes this test process's own environment, which run hands down to its children; it must
  // therefore come before the first run and be undone at the end.
  ASSERT_TRUE(platform::setEnv("TARNVIEW_RUNNER_PARENT", "inherited"));
  const TestCommand parent = testsupport::printingVariable("TARNVIEW_RUNNER_PARENT");
  const TestCommand given = testsupport::printingVariable("TARNVIEW_RUNNER_GIVEN");
  const std::vector<std::string> environment{"TARNVIEW_RUNNER_GIVEN=given value"};
  const Deadline deadline = Clock::now() + 30s;

  EXPECT_EQ(run(deadline, parent.executable, parent.arguments).output, "inherited");
  // The list lacks the parent's variable, so the child finds it unset: the list is not merged with
  // the inherited environment.
  EXPECT_EQ(runEnv(deadline, environment, parent.executable, parent.arguments).output, "<unset>");
  EXPECT_EQ(runEnv(deadline, environment, given.executable, given.arguments).output, "given value");
  ASSERT_TRUE(platform::unsetEnv("TARNVIEW_RUNNER_PARENT"));
}

TEST(CommandRunner, AProgramThatCannotStartGivesAnErrorNamingIt) {
  const tarnview::testsupport::TempDir dir;
  const std::string missing = dir.path("missing.exe");
  const CommandResult result = run(Clock::now() + 30s, missing, {});
  EXPECT_EQ(result.output, "");
  // What follows the prefix is left unchecked.
  EXPECT_THAT(errorText(result), ::testing::StartsWith("start " + missing + ": "));
}

}  // namespace
}  // namespace tarnview::platform
