#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "agent/command_result.h"
#include "agent/command_streams.h"
#include "agent/daemon/daemon_clock.h"
#include "agent/install/install_options.h"
#include "base/error.h"
#include "config/env_lookup.h"

// The setup that a downloaded copy of the agent runs on itself: administrative rights, the
// enrollment token from its file name or typed in, the install, and the wait for the first
// report, told to the user in message boxes.
namespace tarnview::agent {

// Everything the setup touches; the machine's own for the command, fakes in tests.
struct SetupContext {
  std::function<base::Result<std::string>()> executablePath;
  std::function<bool()> elevated;
  std::function<bool(const std::string& executable)> startElevated;
  std::function<std::string(const std::string& executable)> elevationRefusedText;
  std::function<base::Status(const installOpts& options, std::ostream& out)> install;
  std::function<void(const std::string& text, bool error)> showBox;
  config::EnvLookup env;  // TRNV_SERVER and TRNV_SETUP_QUIET
  std::istream& in;
  std::ostream& out;
  DaemonClock& clock;
  std::string stateDir;  // of an elevated process
  // This copy was started by one that asked for administrative rights: it never asks again.
  bool startedToElevate = false;
};

// Whether a program started without arguments from this path is a downloaded setup: its file
// name contains "setup" in any letter case, or the path carries an enrollment token.
bool isSetupFile(const std::string& executablePath);

// For a start without arguments: the exit code of the setup when the executable is a
// downloaded setup, nullopt when it is not (or its own path cannot be found).
std::optional<int> autoSetup(const CommandStreams& streams);

// The whole setup; its exit code: 0 when it installed, updated or handed over to an elevated
// copy of itself, 1 when it failed (after telling the user).
int runSetup(SetupContext& setup);

// The argument with which a setup starts its elevated copy.
inline constexpr std::string_view kElevatedSetupMarker = "--elevated";

// The "setup" command word: runSetup on this machine. Of its arguments only the marker of an
// elevated copy counts.
CommandResult setupCommand(std::span<const std::string> args, const CommandStreams& streams);

// Prints the text and a line end, then shows it in a message box unless TRNV_SETUP_QUIET is
// exactly "1".
void msgBox(SetupContext& setup, const std::string& text, bool error);

// True when information about the path can be read.
bool fileExists(const std::string& path);

}  // namespace tarnview::agent
