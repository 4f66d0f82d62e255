#include "config/state_dirs.h"

#include "platform/files/path.h"
#include "platform/processes/elevation.h"

namespace tarnview::config {

std::string programDataDir() { return programDataDir(processEnv()); }

std::string defaultStateDir() {
  const EnvLookup env = processEnv();
  return platform::IsRoot() ? programDataDir(env) : userStateDir(env);
}

std::string logDirIn(const std::string& stateDir) { return platform::joinPath(stateDir, "logs"); }

std::string defaultLogDir() { return logDirIn(defaultStateDir()); }

std::string StateDir() { return defaultStateDir(); }

std::string LogDir() { return defaultLogDir(); }

std::vector<std::string> configFilePathsIn(const std::string& stateDir) {
  return {platform::joinPath(stateDir, "config.json")};
}

std::vector<std::string> ConfigFilePaths() { return configFilePathsIn(defaultStateDir()); }

}  // namespace tarnview::config
