#pragma once

#include <span>
#include <string>

#include "agent/command_result.h"
#include "agent/command_streams.h"

namespace tarnview::agent {

// The daemon in a console: runs until interrupted or told to terminate, then exits 0.
CommandResult cmdRun(std::span<const std::string> args, const CommandStreams& streams);

}  // namespace tarnview::agent
