#pragma once

#include <span>
#include <string>

#include "agent/command_streams.h"
#include "config/config.h"

namespace tarnview::agent {

// What the status command prints: the configuration's main values, the service state and the
// daemon's status.json as it is (or a line saying there is none).
std::string statusReport(const config::Config& config, std::string_view serviceState,
                         const std::string& statusFile);

// Shows the configuration and the daemon's last status; exit 0, or 1 after a fatal line when
// config.json cannot be decoded.
int cmdStatus(std::span<const std::string> args, const CommandStreams& streams);

}  // namespace tarnview::agent
