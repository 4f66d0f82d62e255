#include "agent/install/setup_command.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/files/whole_file.h"
#include "testsupport/daemon_harness.h"
#include "testsupport/temp_dir.h"

namespace tarnview::agent {
namespace {

constexpr const char* kToken = "0123456789abcdefghijABCDEFGHIJ_-";
const std::string kTokenFile = std::string("/downloads/Tarnview-Setup-") + kToken + ".exe";
constexpr const char* kBanner = "Tarn View Setup 0.4.5\n\n";
constexpr const char* kInstalled = "Tarn View agent installed and started\n";
constexpr const char* kWaiting = "Waiting for the first report to reach the console...\n";
constexpr const char* kReporting =
    "Tarn View is installed and this device is now reporting to your console.\n\n"
    "You can close this window and delete the downloaded installer.";
constexpr const char* kAsking =
    "This installer does not carry an enrollment token.\n"
    "Paste the token from Console > Enrollment and press Enter: ";
constexpr const char* kNoToken =
    "No enrollment token was entered, so nothing was installed.\n\n"
    "Download the installer again from the Enrollment page of your console.";
constexpr const char* kNotReached =
    "Tarn View is installed, but it has not reached the console yet.\n\n";
constexpr const char* kRetrying = "The agent keeps retrying every minute.";

struct Box {
  std::string text;
  bool error;
  bool operator==(const Box&) const = default;
};

// The machine the setup sees: the test decides what it finds and records what it is asked.
struct FakeSetupMachine {
  base::Result<std::string> executable = kTokenFile;
  bool elevated = true;
  bool elevationGranted = true;
  bool startedToElevate = false;
  base::Status installOutcome;
  std::map<std::string, std::string> env;
  std::string input;
  // What the daemon writes into status.json, and after how many of the setup's waits (0: as
  // the install starts it).
  std::optional<std::pair<std::size_t, std::string>> status;

  std::vector<std::string> elevationRequests;
  std::vector<installOpts> installs;
  std::vector<Box> boxes;
  std::ostringstream out;
  testsupport::FakeDaemonClock clock;
  testsupport::TempDir stateDir;

  void enrol() { ASSERT_TRUE(platform::writeFile(stateDir.path("device.json"), "{}", 0600)); }

  int run() {
    std::istringstream in(input);
    clock.onWait = [this](std::size_t waits) {
      if (status && status->first == waits) writeStatus();
    };
    SetupContext setup{
        .executablePath = [this] { return executable; },
        .elevated = [this] { return elevated; },
        .startElevated =
            [this](const std::string& exe) {
              elevationRequests.push_back(exe);
              return elevationGranted;
            },
        .elevationRefusedText = [](const std::string& exe) { return "needs rights: " + exe; },
        .install =
            [this](const installOpts& options, std::ostream& installOut) {
              installs.push_back(options);
              if (status && status->first == 0) writeStatus();
              if (installOutcome) installOut << kInstalled;
              return installOutcome;
            },
        .showBox =
            [this](const std::string& text, bool error) {
              boxes.push_back({text, error});
            },
        .env = [this](const std::string& name) { return env[name]; },
        .in = in,
        .out = out,
        .clock = clock,
        .stateDir = stateDir.path(),
        .startedToElevate = startedToElevate,
    };
    return runSetup(setup);
  }

 private:
  void writeStatus() {
    ASSERT_TRUE(platform::writeFile(stateDir.path("status.json"), status->second, 0640));
  }
};

using InstallFields = std::tuple<std::string, std::string, std::string, bool>;

InstallFields fields(const installOpts& o) { return {o.Token, o.Server, o.Group, o.NoStart}; }

TEST(SetupCommand, InstallsWithTheTokenOfItsNameAndWaitsForTheFirstReport) {
  FakeSetupMachine machine;
  machine.env["TRNV_SERVER"] = "https://console.example.test";
  machine.status = {{3, R"({"last_report_ok": true})"}};

  EXPECT_EQ(machine.run(), 0);
  EXPECT_EQ(machine.out.str(), std::string(kBanner) + "Installing the Tarn View service...\n" +
                                   kInstalled + kWaiting + kReporting + "\n");
  ASSERT_EQ(machine.installs.size(), 1u);
  EXPECT_EQ(fields(machine.installs[0]),
            InstallFields(kToken, "https://console.example.test", "", false));
  EXPECT_EQ(machine.boxes, (std::vector<Box>{{kReporting, false}}));
  EXPECT_EQ(machine.clock.waits.size(), 3u);
}

struct SetupCase {
  const char* name;
  std::function<void(FakeSetupMachine&)> arrange;
  int exitCode;
  std::string out;  // before the final box's text
  std::vector<std::string> installedTokens;
  std::optional<Box> box;
  std::size_t waits = 0;
};

TEST(SetupCommand, TellsTheOutcomeOfEachKindOfStart) {
  const std::string lastError = "enrollment failed: Connection refused";
  const std::string notReachedWithError =
      std::string(kNotReached) + "Last error: " + lastError + "\n\n" + kRetrying;
  const SetupCase cases[] = {
      {"a token typed in, white space removed",
       [](FakeSetupMachine& m) {
         m.executable = "/downloads/tarnview-SETUP";
         m.input = "  typed-token\t\r\nignored\n";
         m.status = {{0, R"({"last_report_ok": true})"}};
       },
       0,
       std::string(kBanner) + kAsking + kInstalled + kWaiting,
       {"typed-token"},
       Box{kReporting, false}},
      {"an empty line typed",
       [](FakeSetupMachine& m) {
         m.executable = "/downloads/TarnView-Setup.exe";
         m.input = " \r\n";
       },
       1,
       std::string(kBanner) + kAsking,
       {},
       Box{kNoToken, true}},
      {"the end of input instead of a token",
       [](FakeSetupMachine& m) { m.executable = "/downloads/tarnview-setup"; },
       1,
       std::string(kBanner) + kAsking,
       {},
       Box{kNoToken, true}},
      {"an enrolled device ignores the token of the name",
       [](FakeSetupMachine& m) { m.enrol(); },
       0,
       std::string(kBanner) + "This device is already enrolled. Updating the agent...\n" +
           kInstalled,
       {""},
       Box{"Tarn View was updated to version 0.4.5.", false}},
      {"an unreachable console with the daemon's last error",
       [&](FakeSetupMachine& m) {
         m.status = {{1, R"({"last_report_ok": false, "last_error": ")" + lastError + "\"}"}};
       },
       0,
       std::string(kBanner) + "Installing the Tarn View service...\n" + kInstalled + kWaiting,
       {kToken},
       Box{notReachedWithError, true},
       30},
      {"a status file of an earlier installation",
       [](FakeSetupMachine& m) {
         ASSERT_TRUE(platform::writeFile(m.stateDir.path("status.json"),
                                         R"({"last_report_ok": true})", 0640));
       },
       0,
       std::string(kBanner) + "Installing the Tarn View service...\n" + kInstalled + kWaiting,
       {kToken},
       Box{std::string(kNotReached) + kRetrying, true},
       30},
      {"an unreachable console and no status file",
       [](FakeSetupMachine&) {},
       0,
       std::string(kBanner) + "Installing the Tarn View service...\n" + kInstalled + kWaiting,
       {kToken},
       Box{std::string(kNotReached) + kRetrying, true},
       30},
      {"a failed install",
       [](FakeSetupMachine& m) {
         m.installOutcome = base::fail("install: systemd is not running on this machine");
       },
       1,
       std::string(kBanner) + "Installing the Tarn View service...\n",
       {kToken},
       Box{"Installation failed:\n\ninstall: systemd is not running on this machine", true}},
      {"a failed install does not show a password",
       [](FakeSetupMachine& m) {
         m.installOutcome = base::fail("write config: bad server https://u:hunter2@host/");
       },
       1,
       std::string(kBanner) + "Installing the Tarn View service...\n",
       {kToken},
       Box{"Installation failed:\n\nwrite config: bad server https://u:xxxxx@host/", true}},
      {"its own path unknown",
       [](FakeSetupMachine& m) { m.executable = base::fail("readlink /proc/self/exe: gone"); },
       1,
       "",
       {},
       Box{"Setup could not locate its own file: readlink /proc/self/exe: gone", true}},
      {"not elevated: the elevated copy takes over",
       [](FakeSetupMachine& m) { m.elevated = false; },
       0,
       "",
       {},
       std::nullopt},
      {"not elevated and refused",
       [](FakeSetupMachine& m) {
         m.elevated = false;
         m.elevationGranted = false;
       },
       1,
       "",
       {},
       Box{"needs rights: " + kTokenFile, true}},
      {"started to elevate and still not elevated: asks no more",
       [](FakeSetupMachine& m) {
         m.elevated = false;
         m.startedToElevate = true;
       },
       1,
       "",
       {},
       Box{"needs rights: " + kTokenFile, true}},
  };
  for (const SetupCase& c : cases) {
    for (const bool quiet : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (quiet ? ", quiet" : ""));
      FakeSetupMachine machine;
      if (quiet) machine.env["TRNV_SETUP_QUIET"] = "1";
      c.arrange(machine);

      EXPECT_EQ(machine.run(), c.exitCode);
      EXPECT_EQ(machine.out.str(), c.out + (c.box ? c.box->text + "\n" : ""));
      std::vector<std::string> tokens;
      for (const installOpts& options : machine.installs) {
        EXPECT_EQ(fields(options), InstallFields(options.Token, "", "", false));
        tokens.push_back(options.Token);
      }
      EXPECT_EQ(tokens, c.installedTokens);
      EXPECT_EQ(machine.boxes, (c.box && !quiet ? std::vector<Box>{*c.box} : std::vector<Box>{}));
      EXPECT_EQ(machine.clock.waits.size(), c.waits);
      const bool asks = !machine.elevated && !machine.startedToElevate;
      EXPECT_EQ(machine.elevationRequests,
                asks ? std::vector<std::string>{kTokenFile} : std::vector<std::string>{});
    }
  }
}

// Only TRNV_SETUP_QUIET set to exactly "1" keeps the boxes away.
TEST(SetupCommand, OnlyOneMakesItQuiet) {
  for (const char* value : {"", "0", "true", "1 ", "yes"}) {
    SCOPED_TRACE(value);
    FakeSetupMachine machine;
    machine.enrol();
    machine.env["TRNV_SETUP_QUIET"] = value;
    EXPECT_EQ(machine.run(), 0);
    EXPECT_EQ(machine.boxes.size(), 1u);
  }
}

TEST(SetupCommand, KnowsADownloadedSetupByItsName) {
  const std::pair<std::string, bool> cases[] = {
      {kTokenFile, true},
      {"/downloads/TARNVIEW-SETUP.EXE", true},
      {"/downloads/my-setUp-copy", true},
      {std::string("/downloads/tarnview-") + kToken, true},
      {std::string("/downloads/tarnview-") + kToken + " (1).exe", true},
      {"/opt/tarnview/tarnview", false},
      {"/setup/tarnview", false},
      {"/downloads/tarnview-0123456789", false},
  };
  for (const auto& [path, setup] : cases) EXPECT_EQ(isSetupFile(path), setup) << path;
}

}  // namespace
}  // namespace tarnview::agent
