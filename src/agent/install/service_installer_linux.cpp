#include "agent/install/service_installer.h"

namespace tarnview::agent {

base::Status platformInstall(const installOpts&) {
  return base::fail("the service cannot be installed by this build yet");
}

base::Status platformUninstall(bool) {
  return base::fail("the service cannot be removed by this build yet");
}

std::string serviceStatus() { return "unknown"; }

}  // namespace tarnview::agent
