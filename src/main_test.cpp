// Runs the built executable, to check what unit tests cannot: the process entry's arguments,
// its standard streams and its exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "agent/command_table.h"
#include "testsupport/run_program.h"

namespace tarnview {
namespace {

constexpr std::string_view kScanSummary =
    "Usage of scan:\n"
    "  -full\n"
    "    \tinclude the disk walk for model files\n";

struct ExecutableCase {
  std::vector<std::string> args;
  int exitCode;
  std::string out;
  std::string err;
};

TEST(Executable, CommandLineEndToEnd) {
  const char* exe = std::getenv("TARNVIEW_EXE");
  if (exe == nullptr) GTEST_SKIP() << "TARNVIEW_EXE is not set; CTest sets it";
  std::ostringstream usage;
  agent::writeUsage(usage);
  const std::string scanSummary(kScanSummary);

  const ExecutableCase cases[] = {
      {{"version"}, 0, "0.4.5\n", ""},
      {{"VERSION"}, 2, "", usage.str()},
      {{"scan", "-x"}, 2, "", "flag provided but not defined: -x\n" + scanSummary},
      {{"scan", "--full=maybe"},
       2,
       "",
       "invalid boolean value \"maybe\" for -full: parse error\n" + scanSummary},
      // Arguments arrive as UTF-8 whatever the platform's native form.
      {{"scan", "-gr\xC3\xBC\xC3\x9F"},
       2,
       "",
       "flag provided but not defined: -gr\xC3\xBC\xC3\x9F\n" + scanSummary},
  };
  for (const ExecutableCase& c : cases) {
    std::string label = ::testing::PrintToString(c.args);
    base::Result<testsupport::ProgramRun> run = testsupport::runProgram(exe, c.args);
    ASSERT_TRUE(run.has_value()) << label << ": " << run.error().text();
    EXPECT_EQ(run->exitCode, c.exitCode) << label;
    EXPECT_EQ(run->out, c.out) << label;
    EXPECT_EQ(run->err, c.err) << label;
  }
}

}  // namespace
}  // namespace tarnview
