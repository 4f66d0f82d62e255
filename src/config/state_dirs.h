#pragma once

#include <string>
#include <vector>

#include "config/env_lookup.h"

// Where the agent keeps its state. Never configurable, recomputed on every call.
namespace tarnview::config {

// The machine-wide state directory: %ProgramData%\Tarnview (C:\ProgramData when unset) on
// Windows, /var/lib/tarnview on Linux.
std::string programDataDir(const EnvLookup& env);
// The state directory of a user without administrative rights: %LOCALAPPDATA%\Tarnview on
// Windows (relative "Tarnview" when unset); $XDG_STATE_HOME/tarnview on Linux, else
// $HOME/.local/state/tarnview.
std::string userStateDir(const EnvLookup& env);

std::string programDataDir();
// programDataDir when the process is elevated, else userStateDir.
std::string defaultStateDir();
std::string logDirIn(const std::string& stateDir);
std::string defaultLogDir();

// The config.json files to read, in order.
std::vector<std::string> configFilePathsIn(const std::string& stateDir);

}  // namespace tarnview::config
