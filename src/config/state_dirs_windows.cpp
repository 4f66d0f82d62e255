/*
 * Builds the machine-wide and per-user state directories on Windows from an environment lookup,
 * with a fixed fallback for ProgramData only.
 */
#include "config/state_dirs.h"
#include "platform/files/path.h"

namespace tarnview::config {

std::string programDataDir(const EnvLookup& env) {
  std::string base = env("ProgramData");
  if (base.empty()) base = "C:\\ProgramData";
  return platform::joinPath(base, "Tarnview");
}

std::string userStateDir(const EnvLookup& env) {
  return platform::joinPath(env("LOCALAPPDATA"), "Tarnview");
}

}  // namespace tarnview::config
