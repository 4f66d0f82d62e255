/*
 * Checks that arguments reach a child process unchanged, among them an empty one, quotes, trailing
 * backslashes and UTF-8 text. The tool prints each in brackets, so a split or joined argument
 * would show.
 */
#include <gtest/gtest.h>

#include "platform/command_runner.h"
#include "testsupport/fake_tool.h"

namespace tarnview::platform {
namespace {

TEST(CommandRunnerWindows, ArgumentsArriveAsGiven) {
  const CommandResult result =
      run(std::chrono::steady_clock::now() + std::chrono::seconds(30), testsupport::fakeToolPath(),
          {"print-args", "", "two words", R"(say "hi")", R"(C:\dir\)", R"(C:\with space\)",
           "tab\there", "caf\xc3\xa9 \xe2\x9c\x93"});
  EXPECT_EQ(result.output, R"([][two words][say "hi"][C:\dir\][C:\with space\])"
                           "[tab\there][caf\xc3\xa9 \xe2\x9c\x93]");
  EXPECT_FALSE(result.error);
}

}  // namespace
}  // namespace tarnview::platform
