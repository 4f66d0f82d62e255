/*
 * Counts the machine as fit when systemctl can be located; otherwise passes on that error.
 */
#include "agent/install/install_precondition.h"
#include "agent/install/systemctl_linux.h"

namespace tarnview::agent {

base::Status checkServiceManager() {
  base::Result<Systemctl> systemctl = Systemctl::locate();
  if (!systemctl) return base::fail(systemctl.error());
  return {};
}

}  // namespace tarnview::agent
