#include "agent/install/service_host.h"

namespace tarnview::agent {

// systemd starts "run" as a plain process and stops it with SIGTERM, which the console run
// already obeys.
bool maybeRunService() { return false; }

}  // namespace tarnview::agent
