#pragma once

#include <ostream>
#include <span>
#include <string>

#include "agent/command_result.h"
#include "agent/command_streams.h"
#include "agent/install/install_options.h"
#include "base/error.h"

namespace tarnview::agent {

// Secures the machine's state directory, writes config.json when a token, server or group is
// given, and installs the service; the lines for the user go to out.
base::Status doInstall(const installOpts& options, std::ostream& out);

CommandResult cmdInstall(std::span<const std::string> args, const CommandStreams& streams);
CommandResult cmdUninstall(std::span<const std::string> args, const CommandStreams& streams);

}  // namespace tarnview::agent
