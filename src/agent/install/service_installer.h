#pragma once

#include <string>

#include "agent/install/install_options.h"
#include "base/error.h"

// The operating system's side of install and uninstall: the program directory, the service
// (Windows service control manager, Linux systemd unit) and its state.
namespace tarnview::agent {

// Copies the running executable into the program directory, replaces any earlier service and
// starts the new one unless options.NoStart. Token, server and group are doInstall's business.
base::Status platformInstall(const installOpts& options);

// Stops and deletes the service, removes the program directory (kept when running from it) and,
// with purge, the state directory.
base::Status platformUninstall(bool purge);

// One word about the service for the status command: "unknown (not elevated)",
// "not installed", "installed", "stopped", "running" or "state %d".
std::string serviceStatus();

}  // namespace tarnview::agent
