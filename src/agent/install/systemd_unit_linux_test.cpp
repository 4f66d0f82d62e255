/*
 * Checks the compiled-in unit text in two ways: by searching for the lines the agent's service
 * depends on, and by having systemd-analyze parse a copy of the unit. The second check is skipped
 * on machines without that tool.
 */
#include "agent/install/systemd_unit_linux.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/whole_file.h"
#include "testsupport/run_program.h"
#include "testsupport/temp_dir.h"

namespace tarnview::agent {
namespace {

using ::testing::HasSubstr;

constexpr const char* kSystemdAnalyze = "/usr/bin/systemd-analyze";

TEST(SystemdUnit, RunsTheInstalledExecutableAndRestartsItOnFailure) {
  const std::string text(systemdUnitText());
  // The newlines at both ends make this match a whole line, so extra arguments after "run" or a
  // commented-out entry would fail.
  EXPECT_THAT(text, HasSubstr("\nExecStart=" + std::string(kLinuxInstalledExe) + " run\n"));
  EXPECT_THAT(text, HasSubstr("\nRestart=on-failure\nRestartSec=30s\n"));
  EXPECT_THAT(text, HasSubstr("\nStartLimitIntervalSec=0\n"));
  EXPECT_THAT(text, HasSubstr("\n[Install]\nWantedBy=multi-user.target\n"));
}

// verify refuses an ExecStart program that does not exist, so a copy names one that does.
TEST(SystemdUnit, PassesSystemdAnalyzeVerify) {
  if (!std::filesystem::exists(kSystemdAnalyze)) GTEST_SKIP() << "needs " << kSystemdAnalyze;
  testsupport::TempDir dir;
  std::string text(systemdUnitText());
  const std::string installed(kLinuxInstalledExe);
  const std::size_t at = text.find("ExecStart=" + installed);
  ASSERT_NE(at, std::string::npos);
  // sizeof counts the terminating null, so 11 - 1 = 10 skips "ExecStart=" and only the path is
  // replaced; the "run" argument stays.
  text.replace(at + sizeof "ExecStart=" - 1, installed.size(), "/bin/true");
  const std::string unit = dir.path(std::string(kUnitName));
  ASSERT_TRUE(platform::writeFile(unit, text, 0644));

  base::Result<testsupport::ProgramRun> verified =
      testsupport::runProgram(kSystemdAnalyze, {"verify", unit});
  ASSERT_TRUE(verified) << verified.error().text();
  EXPECT_EQ(verified->exitCode, 0) << verified->err;
  // verify can print warnings and still exit with 0, so the output has to be empty too.
  EXPECT_EQ(verified->err, "");
  EXPECT_EQ(verified->out, "");
}

}  // namespace
}  // namespace tarnview::agent
