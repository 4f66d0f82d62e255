#include "config/state_dirs.h"
#include "platform/files/path.h"

namespace tarnview::config {

std::string programDataDir(const EnvLookup& /*env*/) { return "/var/lib/tarnview"; }

std::string userStateDir(const EnvLookup& env) {
  // A relative XDG_STATE_HOME is invalid by the base-directory rules and is ignored.
  if (const std::string xdg = env("XDG_STATE_HOME"); !xdg.empty() && xdg.front() == '/') {
    return platform::joinPath(xdg, "tarnview");
  }
  return platform::joinPath(env("HOME"), ".local", "state", "tarnview");
}

}  // namespace tarnview::config
