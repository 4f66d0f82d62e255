/*
 * Runs boundCommandLines once over command lines around the size limit, then checks both the
 * shortened records and the log line.
 */
#include "collectors/process/command_line_bound.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testsupport/captured_log.h"

namespace tarnview::collectors {
namespace {

using ::testing::HasSubstr;

TEST(BoundCommandLines, CutsLongCommandLinesAtACharacterAndNamesTheProcesses) {
  const std::string euro = "\xe2\x82\xac";  // three bytes
  // The cases sit just at, just over and across the bound; kept is the number of leading bytes
  // that must survive.
  const struct {
    std::string args;
    std::size_t kept;
  } cases[] = {
      {std::string(kCommandLineBytes, 'a'), kCommandLineBytes},
      {std::string(kCommandLineBytes + 1, 'a'), kCommandLineBytes},
      // The bound falls inside the euro sign: the whole sign goes.
      {std::string(kCommandLineBytes - 1, 'a') + euro, kCommandLineBytes - 1},
      {std::string(kCommandLineBytes - 3, 'a') + euro + "b", kCommandLineBytes},
      {"", 0},
  };
  std::vector<Process> processes;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Process ids are 100 plus the case index, so the ids in the log tell which cases were cut.
    processes.push_back({static_cast<int64_t>(100 + i), 1, "", "", "python3", cases[i].args});
  }
  testsupport::CapturedLog log;
  boundCommandLines(processes);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(processes[i].Args, cases[i].args.substr(0, cases[i].kept)) << i;
  }
  // Cases 1 to 3 are cut. Case 0, exactly at the bound, and the empty case 4 must not be reported.
  EXPECT_THAT(log.text(), HasSubstr("processes: the command lines of 3 processes were cut to "
                                    "their first 64 KiB; the rest was left out (process 101, "
                                    "102, 103)"));
}

}  // namespace
}  // namespace tarnview::collectors
