// A downloaded setup file started from a terminal: the real executable, copied to a setup name
// that carries an enrollment token, on a machine of the test's own (see ServiceMachine), where
// the stand-in systemctl runs the installed agent as systemd would, against
// tools/test_console.py.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/files/whole_file.h"
#include "testsupport/file_contents.h"
#include "testsupport/service_machine_linux.h"
#include "testsupport/test_console.h"

namespace tarnview {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using testsupport::contentsOf;
using testsupport::ServiceMachine;

constexpr const char* kToken = "0123456789abcdefghijABCDEFGHIJ_-";
constexpr const char* kStarted =
    "daemon-reload\nenable tarnview.service\nrestart tarnview.service\n";
constexpr const char* kInstalling =
    "Tarn View Setup 0.4.5\n\n"
    "Installing the Tarn View service...\n"
    "wrote /var/lib/tarnview/config.json\n"
    "Tarn View agent installed and started\n"
    "Waiting for the first report to reach the console...\n";

// The executable as a browser saves it from the console's enrollment page.
std::string downloadSetup(const ServiceMachine& machine) {
  const char* exe = std::getenv("TARNVIEW_EXE");
  if (exe == nullptr) throw std::runtime_error("TARNVIEW_EXE is not set; CTest sets it");
  fs::create_directory(machine.scratch("downloads"));
  const std::string setup = machine.scratch("downloads/tarnview-setup-") + kToken;
  if (!platform::copyFile(exe, setup)) throw std::runtime_error("cannot copy to " + setup);
  return setup;
}

std::unique_ptr<testsupport::TestConsole> startConsole() {
  std::vector<std::string> options = testsupport::signedPackOptions();
  options.insert(options.end(), {"--token", kToken});
  auto console = testsupport::TestConsole::start(options);
  if (!console) throw std::runtime_error(console.error().text());
  return std::move(*console);
}

// Root, quietly (no message boxes exist here anyway), with short scans.
void startAsRoot(ServiceMachine& machine, const std::string& serverURL) {
  machine.setProgram({downloadSetup(machine)});
  machine.setEnv("TRNV_SETUP_QUIET", "1");
  machine.setEnv("TRNV_SERVER", serverURL);
  machine.setEnv("TARNVIEW_DISABLE_FILE_SCAN", "true");
  machine.runAgentOnStart();
}

TEST(SetupEndToEnd, AnOrdinaryUserIsToldToUseSudoAndNothingChanges) {
  ServiceMachine machine;
  const std::string setup = downloadSetup(machine);
  machine.setProgram(
      {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", setup});
  const testsupport::ProgramRun run = machine.run({});

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "Run this setup as root: sudo " + setup + "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(fs::exists(machine.stateDir()));
  EXPECT_FALSE(fs::exists(machine.programDir()));
  EXPECT_TRUE(fs::is_empty(machine.unitDir()));
  EXPECT_EQ(machine.calls(), "");
}

TEST(SetupEndToEnd, InstallsWithTheTokenOfItsNameReportsAndLaterUpdates) {
  auto console = startConsole();
  ServiceMachine machine;
  startAsRoot(machine, console->url());

  const testsupport::ProgramRun first = machine.run({});
  ASSERT_EQ(first.exitCode, 0) << first.err << machine.agentOutput();
  EXPECT_EQ(first.out, std::string(kInstalling) +
                           "Tarn View is installed and this device is now reporting to your "
                           "console.\n\nYou can close this window and delete the downloaded "
                           "installer.\n");
  EXPECT_EQ(machine.calls(), kStarted);
  EXPECT_EQ(contentsOf(machine.installed()),
            contentsOf(machine.scratch("downloads/tarnview-setup-") + kToken));
  EXPECT_THAT(contentsOf(machine.stateDir() + "/status.json"),
              HasSubstr("\"last_report_ok\": true"));
  ASSERT_TRUE(fs::exists(machine.stateDir() + "/device.json"));

  // The same file again: the device keeps its identity and the configuration stays as it is.
  machine.setEnv("TRNV_SERVER", "");
  machine.clearCalls();
  const std::string config = contentsOf(machine.stateDir() + "/config.json");
  const std::string identity = contentsOf(machine.stateDir() + "/device.json");
  const testsupport::ProgramRun again = machine.run({});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out,
            "Tarn View Setup 0.4.5\n\n"
            "This device is already enrolled. Updating the agent...\n"
            "Tarn View agent installed and started\n"
            "Tarn View was updated to version 0.4.5.\n");
  EXPECT_EQ(machine.calls(), kStarted);
  EXPECT_EQ(contentsOf(machine.stateDir() + "/config.json"), config);
  EXPECT_EQ(contentsOf(machine.stateDir() + "/device.json"), identity);
}

// Takes the whole wait, which a test build lets the test shorten from a minute.
TEST(SetupEndToEnd, AnUnreachableConsoleIsToldWithTheAgentsLastError) {
  std::string closedURL = startConsole()->url();  // stopped again at once: nothing listens there
  ServiceMachine machine;
  startAsRoot(machine, closedURL);
  machine.setEnv("TARNVIEW_TEST_FIRST_REPORT_WAIT_SECONDS", "10");

  const testsupport::ProgramRun run = machine.run({});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out,
              MatchesRegex(std::string(kInstalling) +
                           "Tarn View is installed, but it has not reached the console yet\\.\n\n"
                           "Last error: [^\n]*(refused|connect)[^\n]*\n\n"
                           "The agent keeps retrying every minute\\.\n"));
  EXPECT_FALSE(fs::exists(machine.stateDir() + "/device.json"));
}

}  // namespace
}  // namespace tarnview
