#pragma once

#include <span>
#include <string>

#include "agent/command_result.h"
#include "agent/command_streams.h"
#include "collectors/host/sys_info.h"
#include "transport/client.h"

namespace tarnview::agent {

// The device facts every enrollment sends: seven texts, empty ones included.
transport::Facts enrollInfo(const collectors::SysInfo& sys);

// Enrols the device now, whether or not it has an identity, then removes the enrollment token
// from the configuration. A failure ends the process with a fatal line and exit code 1.
CommandResult cmdEnroll(std::span<const std::string> args, const CommandStreams& streams);

}  // namespace tarnview::agent
