/*
 * Runs parseScanOptions over argument lists that hold no error and compares the parsed full flag
 * with the expected one. Such lists must also leave the error stream empty, even when a stray word
 * ends the parsing early.
 */
#include "agent/scan_command.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarnview::agent {
namespace {

TEST(ScanOptions, FullSwitch) {
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{}, false},
      {{"-full"}, true},
      {{"--full"}, true},
      {{"--full=false"}, false},
      {{"extra", "--full"}, false},  // parsing stopped at "extra"
  };
  for (const auto& [args, full] : cases) {
    std::ostringstream err;
    std::expected<ScanOptions, int> options = parseScanOptions(args, err);
    ASSERT_TRUE(options.has_value()) << ::testing::PrintToString(args);
    EXPECT_EQ(options->full, full) << ::testing::PrintToString(args);
    EXPECT_EQ(err.str(), "");
  }
}

}  // namespace
}  // namespace tarnview::agent
