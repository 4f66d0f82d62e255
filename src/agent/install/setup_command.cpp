#include "agent/install/setup_command.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "agent/install/first_report_wait.h"
#include "agent/install/install_command.h"
#include "agent/install/setup_platform.h"
#include "agent/redact.h"
#include "agent/status_file.h"
#include "agent/version.h"
#include "base/unicode/unicode.h"
#include "config/file_token.h"
#include "config/state_dirs.h"
#include "platform/files/directory_listing.h"
#include "platform/files/path.h"
#include "platform/processes/elevation.h"
#include "platform/processes/executable.h"
#include "platform/processes/test_intervals.h"
#include "platform/state_protection/state_files.h"
#include "platform/state_protection/state_file_names.h"

namespace tarnview::agent {
namespace {

using namespace std::chrono_literals;

// Long enough for the service to start, enrol, scan once and post its report.
constexpr auto kFirstReportLimit = 60s;

constexpr bool kError = true;
constexpr bool kInformation = false;

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

int fail(SetupContext& setup, const std::string& text) {
  msgBox(setup, text, kError);
  return 1;
}

// The token to install with; nullopt when the user had to type one and typed nothing.
std::optional<std::string> chooseToken(SetupContext& setup, bool enrolled,
                                       const std::string& fileToken) {
  if (enrolled) {
    setup.out << "This device is already enrolled. Updating the agent...\n";
    return "";
  }
  if (!fileToken.empty()) {
    setup.out << "Installing the Tarn View service...\n";
    return fileToken;
  }
  setup.out << "This installer does not carry an enrollment token.\n"
            << "Paste the token from Console > Enrollment and press Enter: " << std::flush;
  std::string typed;
  std::getline(setup.in, typed);
  std::string token(base::unicode::trimSpace(typed));
  if (token.empty()) return std::nullopt;
  return token;
}

// A status file left by an earlier installation may say a report got through before this
// installation's service has sent one. None there is the usual case, and one that cannot be
// removed is rewritten by the service, so the outcome is not looked at.
void forgetEarlierStatus(const std::string& stateDir) {
  (void)platform::removeStateFile(platform::joinPath(stateDir, platform::kStatusFileName));
}

void reportFirstContact(SetupContext& setup) {
  setup.out << "Waiting for the first report to reach the console...\n" << std::flush;
  const FirstReport first = waitForFirstReport(
      platform::testShortenedInterval("TARNVIEW_TEST_FIRST_REPORT_WAIT_SECONDS", kFirstReportLimit),
      setup.clock, setup.stateDir);
  if (first.reported) {
    msgBox(setup,
           "Tarn View is installed and this device is now reporting to your console.\n\n"
           "You can close this window and delete the downloaded installer.",
           kInformation);
    return;
  }
  std::string text = "Tarn View is installed, but it has not reached the console yet.\n\n";
  if (!first.lastError.empty()) text += "Last error: " + first.lastError + "\n\n";
  msgBox(setup, text + "The agent keeps retrying every minute.", kError);
}

SetupContext machineSetup(const CommandStreams& streams, DaemonClock& clock,
                          bool startedToElevate) {
  return SetupContext{
      .executablePath = platform::executablePath,
      .elevated = platform::IsRoot,
      .startElevated = startElevatedSetup,
      .elevationRefusedText = elevationRefusedText,
      .install = doInstall,
      .showBox = showSetupBox,
      .env = config::processEnv(),
      .in = std::cin,
      .out = streams.out,
      .clock = clock,
      .stateDir = config::programDataDir(),
      .startedToElevate = startedToElevate,
  };
}

int runSetupOnThisMachine(const CommandStreams& streams, bool startedToElevate) {
  SteadyDaemonClock clock;
  SetupContext setup = machineSetup(streams, clock, startedToElevate);
  return runSetup(setup);
}

}  // namespace

bool isSetupFile(const std::string& executablePath) {
  const std::string name =
      lowerAscii(platform::lastPathElement(platform::nativePathStyle(), executablePath));
  return name.find("setup") != std::string::npos ||
         !config::TokenFromFilename(executablePath).empty();
}

std::optional<int> autoSetup(const CommandStreams& streams) {
  const base::Result<std::string> executable = platform::executablePath();
  if (!executable || !isSetupFile(*executable)) return std::nullopt;
  return runSetupOnThisMachine(streams, false);
}

int runSetup(SetupContext& setup) {
  const base::Result<std::string> executable = setup.executablePath();
  if (!executable) {
    return fail(setup, "Setup could not locate its own file: " + executable.error().text());
  }
  // The elevated copy does the work; this one only asks for it. A copy that the system started
  // without the rights (a standard user with the prompt switched off) tells so once and ends,
  // rather than asking again in a loop.
  if (!setup.elevated()) {
    if (!setup.startedToElevate && setup.startElevated(*executable)) return 0;
    return fail(setup, setup.elevationRefusedText(*executable));
  }
  setup.out << "Tarn View Setup " << agentVersion << "\n\n";

  const bool enrolled = fileExists(platform::joinPath(setup.stateDir, platform::kDeviceFileName));
  const std::optional<std::string> token =
      chooseToken(setup, enrolled, config::TokenFromFilename(*executable));
  if (!token) {
    return fail(setup,
                "No enrollment token was entered, so nothing was installed.\n\n"
                "Download the installer again from the Enrollment page of your console.");
  }

  if (!enrolled) forgetEarlierStatus(setup.stateDir);
  const installOpts options{.Token = *token, .Server = setup.env("TRNV_SERVER")};
  if (base::Status installed = setup.install(options, setup.out); !installed) {
    return fail(setup, "Installation failed:\n\n" + redactErr(installed.error()).text());
  }
  if (enrolled) {
    msgBox(setup, "Tarn View was updated to version " + std::string(agentVersion) + ".",
           kInformation);
  } else {
    reportFirstContact(setup);
  }
  return 0;
}

CommandResult setupCommand(std::span<const std::string> args, const CommandStreams& streams) {
  const bool startedToElevate =
      std::find(args.begin(), args.end(), kElevatedSetupMarker) != args.end();
  return runSetupOnThisMachine(streams, startedToElevate);
}

void msgBox(SetupContext& setup, const std::string& text, bool error) {
  setup.out << text << '\n' << std::flush;
  if (setup.env("TRNV_SETUP_QUIET") != "1") setup.showBox(text, error);
}

bool fileExists(const std::string& path) { return platform::statNoFollow(path).has_value(); }

}  // namespace tarnview::agent
