#pragma once

#include <span>
#include <string>

#include "agent/command_result.h"
#include "agent/command_streams.h"
#include "config/config.h"

namespace tarnview::agent {

// What the status command prints: the configuration's main values, the service state and the
// daemon's status.json as it is (or a line saying there is none).
std::string statusReport(const config::Config& config, std::string_view serviceState,
                         const std::string& statusFile);

// Shows the configuration and the daemon's last status; fails when the configuration does not
// decode.
CommandResult cmdStatus(std::span<const std::string> args, const CommandStreams& streams);

}  // namespace tarnview::agent
