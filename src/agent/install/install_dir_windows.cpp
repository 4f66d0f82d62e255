/*
 * Builds the program directory's path from an environment lookup the caller passes in, or from the
 * process's own environment.
 */
#include "agent/install/install_dir_windows.h"

#include "platform/files/path.h"

namespace tarnview::agent {

std::string installDir(const config::EnvLookup& env) {
  std::string base = env("ProgramFiles");
  if (base.empty()) base = "C:\\Program Files";
  return platform::joinPath(base, "Tarnview");
}

std::string installDir() { return installDir(config::processEnv()); }

}  // namespace tarnview::agent
