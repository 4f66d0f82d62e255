#include "agent/command_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace tarnview::agent {
namespace {

using ::testing::EndsWith;

constexpr std::string_view kUsage =
    "usage: tarnview run | scan [--full] | install [--token T --server URL --group G] | "
    "uninstall [--purge] | enroll | status | version\n"
    "       (Windows: a downloaded Tarnview-Setup-<token>.exe installs itself when "
    "double-clicked)\n";

constexpr std::string_view kScanSummary =
    "Usage of scan:\n"
    "  -full\n"
    "    \tinclude the disk walk for model files\n";

struct CommandLineCase {
  std::vector<std::string> args;
  int exitCode;
  std::string out;
  std::string err;
};

void expectRun(const CommandLineCase& c) {
  std::ostringstream out, err;
  int exitCode = runCommandLine(c.args, {out, err});
  std::string label = ::testing::PrintToString(c.args);
  EXPECT_EQ(exitCode, c.exitCode) << label;
  EXPECT_EQ(out.str(), c.out) << label;
  EXPECT_EQ(err.str(), c.err) << label;
}

TEST(CommandTable, DispatchesOnTheFirstArgumentExactly) {
  const std::string usage(kUsage);
  const std::string version = "0.4.5\n";
  const std::string testKeyWarning =
      "warning: this build trusts the repository's test rule-signing key; never ship it\n";
  const CommandLineCase cases[] = {
      {{"version"}, 0, version, testKeyWarning},
      {{"version", "extra", "--full"}, 0, version, testKeyWarning},
      {{"--version"}, 0, version, testKeyWarning},
      {{"-v"}, 0, version, testKeyWarning},
      {{}, 2, "", usage},
      {{"VERSION"}, 2, "", usage},
      {{"versio"}, 2, "", usage},
      {{"-version"}, 2, "", usage},
      {{""}, 2, "", usage},
      {{"--full", "scan"}, 2, "", usage},
  };
  for (const CommandLineCase& c : cases) expectRun(c);
}

TEST(CommandTable, OptionCommandsParseBeforeAnythingElse) {
  const std::string scanSummary(kScanSummary);
  const std::string installSummary =
      "Usage of install:\n"
      "  -group string\n    \tdevice group\n"
      "  -no-start\n    \tinstall but do not start the service\n"
      "  -server string\n"
      "    \tconsole URL (default https://console.tarnview.brindlework.com)\n"
      "  -token string\n    \tenrollment token (written to config.json)\n";
  const std::string uninstallSummary =
      "Usage of uninstall:\n"
      "  -purge\n    \talso delete state, identity, config and logs\n";
  const CommandLineCase cases[] = {
      {{"scan", "-x"}, 2, "", "flag provided but not defined: -x\n" + scanSummary},
      {{"scan", "--full=maybe"},
       2,
       "",
       "invalid boolean value \"maybe\" for -full: parse error\n" + scanSummary},
      {{"scan", "-h"}, 0, scanSummary, ""},
      {{"install", "-h"}, 0, installSummary, ""},
      {{"install", "--group"}, 2, "", "flag needs an argument: -group\n" + installSummary},
      {{"uninstall", "--help"}, 0, uninstallSummary, ""},
      {{"uninstall", "--purge=yes"},
       2,
       "",
       "invalid boolean value \"yes\" for -purge: parse error\n" + uninstallSummary},
  };
  for (const CommandLineCase& c : cases) expectRun(c);
}

// Asking a command what it does never does it: no install, enrolment, setup or daemon start.
TEST(CommandTable, AHelpWordAnywhereAfterTheCommandPrintsItsHelpAndRunsNothing) {
  for (const char* word :
       {"run", "enroll", "setup", "status", "install", "uninstall", "scan", "version"}) {
    for (const char* help : {"-h", "-help", "--help"}) {
      std::ostringstream out, err;
      const std::vector<std::string> args{word, "--token", "t", help};
      EXPECT_EQ(runCommandLine(args, {out, err}), 0) << word << " " << help;
      EXPECT_TRUE(out.str().starts_with("usage: tarnview " + std::string(word)) ||
                  out.str().starts_with("Usage of " + std::string(word)))
          << word << " " << help << ": " << out.str();
      EXPECT_EQ(err.str(), "") << word << " " << help;
    }
  }
  const std::string usage(kUsage);
  for (const char* help : {"help", "-h", "-help", "--help"}) expectRun({{help}, 0, usage, ""});
}

// A failed command's error reaches the command's own error stream, as a log line with its
// password masked; the exit code of a command that ran is its own.
TEST(CommandTable, ACommandsErrorIsOneMaskedLineOnItsErrorStream) {
  std::ostringstream out, err;
  EXPECT_EQ(exitCodeOf(base::fail("enroll: answer from https://ana:hunter2@console.example/v1"),
                       {out, err}),
            1);
  const std::string line = "enroll: answer from https://ana:xxxxx@console.example/v1\n";
  EXPECT_THAT(err.str(), EndsWith(" " + line));
  EXPECT_EQ(err.str().size(), std::string_view("2026/12/18 12:00:00 ").size() + line.size());
  EXPECT_EQ(out.str(), "");

  std::ostringstream quietOut, quietErr;
  EXPECT_EQ(exitCodeOf(2, {quietOut, quietErr}), 2);
  EXPECT_EQ(quietErr.str(), "");
}

}  // namespace
}  // namespace tarnview::agent
