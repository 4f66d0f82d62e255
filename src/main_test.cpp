// Runs the built executable, to check what unit tests cannot: the process entry's arguments,
// its standard streams and its exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "agent/command_table.h"
#include "base/json/json_parser.h"
#include "testsupport/run_program.h"
#include "testsupport/scoped_env.h"

namespace tarnview {
namespace {

// Printed after the message when scan gets a bad flag. The tests compare stderr as a whole, so a
// change to scan's flags or their help text has to be repeated here, spaces and tab included.
constexpr std::string_view kScanSummary =
    "Usage of scan:\n"
    "  -full\n"
    "    \tinclude the disk walk for model files\n";

// One run of the executable: its arguments without the program name, and the exact exit code,
// stdout and stderr it must give.
struct ExecutableCase {
  std::vector<std::string> args;
  int exitCode;
  std::string out;
  std::string err;
};

TEST(Executable, CommandLineEndToEnd) {
  const char* exe = std::getenv("TARNVIEW_EXE");
  if (exe == nullptr) GTEST_SKIP() << "TARNVIEW_EXE is not set; CTest sets it";
  // Taken from the function that writes the usage, so the expected text follows changes to the
  // command table.
  std::ostringstream usage;
  agent::writeUsage(usage);
  const std::string scanSummary(kScanSummary);

  // Command names are case-sensitive: "VERSION" is refused with the general usage. Bad flags of
  // scan also exit with 2 and leave stdout empty, but print only scan's summary, and the message
  // names the flag with one dash even when two were given.
  const ExecutableCase cases[] = {
      // The test preset trusts the repository's test key, and says so aside.
      {{"version"}, 0, "0.4.5\n", "warning: this build trusts the repository's test rule-signing key; never ship it\n"},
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

// One scan of this machine: the value for TARNVIEW_DISABLE_FILE_SCAN, if the case has one, the
// kind that must be reported, and the number of rules evaluated on each platform.
struct ScanCase {
  std::vector<std::string> args;
  std::optional<std::string> disableFileScan;
  std::string kind;
  std::size_t windowsRules, linuxRules;
};

// The built-in pack on this machine: the banner, the document's shape and which rules ran.
TEST(Executable, ScanPrintsBannerAndDocument) {
  const char* exe = std::getenv("TARNVIEW_EXE");
  if (exe == nullptr) GTEST_SKIP() << "TARNVIEW_EXE is not set; CTest sets it";
  // A full scan evaluates more rules than a fast one, 43 against 41 on Windows and 40 against 37
  // on Linux. The full case turns the file scan off, so neither case may report a file_scan fact.
  const ScanCase cases[] = {
      {{"scan"}, std::nullopt, "fast", 41, 37},
      {{"scan", "--full"}, "1", "full", 43, 40},
  };
  for (const ScanCase& c : cases) {
    const std::string label = ::testing::PrintToString(c.args);
    testsupport::ScopedEnv env("TARNVIEW_DISABLE_FILE_SCAN", c.disableFileScan);
    base::Result<testsupport::ProgramRun> run = testsupport::runProgram(exe, c.args);
    ASSERT_TRUE(run.has_value()) << label << ": " << run.error().text();
    EXPECT_EQ(run->exitCode, 0) << label << run->err;
    // Compares the first line only, with its line feed, and leaves later output on stderr open.
    // Without a line feed, find gives npos, npos + 1 wraps to 0, and the empty text fails the
    // comparison.
    EXPECT_EQ(run->err.substr(0, run->err.find('\n') + 1),
              "tarnview 0.4.5: rule pack 2026.12.17-1 (embedded), 71 rules, " + c.kind + " scan\n")
        << label;
    base::Result<base::json::Value> doc = base::json::parse(run->out);
    ASSERT_TRUE(doc.has_value()) << label << run->out;
    // Has to end the test on failure, because the loop below dereferences the pointer.
    ASSERT_TRUE(doc->object() != nullptr);
    std::vector<std::string> keys;
    for (const base::json::Member& m : *doc->object()) keys.push_back(m.key);
    // Comparing the keys as a list fixes their order as well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"duration", "report", "system"})) << label;
    const base::json::Value* report = doc->find("report");
    EXPECT_EQ(*report->find("scan_kind")->string(), c.kind);
    EXPECT_NE(report->find("detections")->array(), nullptr) << "detections is never null";
    EXPECT_EQ(report->find("facts")->find("file_scan"), nullptr) << "no disk walk ran";
    const auto* evaluated = report->find("facts")->find("evaluated_rules")->array();
    ASSERT_NE(evaluated, nullptr);
    const bool windows = std::string_view(TARNVIEW_PLATFORM_NAME) == "windows";
    // The banner counts the whole pack, 71 rules, while this list holds only those evaluated in
    // this scan on this platform.
    EXPECT_EQ(evaluated->size(), windows ? c.windowsRules : c.linuxRules) << label;
    EXPECT_EQ(*doc->find("system")->find("os")->string(), TARNVIEW_PLATFORM_NAME);
  }
}

}  // namespace
}  // namespace tarnview
