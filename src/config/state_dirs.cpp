/*
 * Picks the state directory for the running process and derives the log directory and the config
 * file paths from it. Functions without arguments look at the process environment anew, and
 * elevation decides between the machine-wide and the user's directory.
 */
#include "config/state_dirs.h"

#include "platform/files/path.h"
#include "platform/processes/elevation.h"
#include "platform/state_protection/state_file_names.h"

namespace tarnview::config {

std::string programDataDir() { return programDataDir(processEnv()); }

std::string defaultStateDir() {
  const EnvLookup env = processEnv();
  return platform::IsRoot() ? programDataDir(env) : userStateDir(env);
}

std::string logDirIn(const std::string& stateDir) { return platform::joinPath(stateDir, platform::kLogDirName); }

std::string defaultLogDir() { return logDirIn(defaultStateDir()); }

std::vector<std::string> configFilePathsIn(const std::string& stateDir) {
  return {platform::joinPath(stateDir, platform::kConfigFileName)};
}

}  // namespace tarnview::config
