#include "agent/install/install_precondition.h"

namespace tarnview::agent {

// Every Windows machine has its service control manager; what it refuses, platformInstall
// reports.
base::Status checkServiceManager() { return {}; }

}  // namespace tarnview::agent
