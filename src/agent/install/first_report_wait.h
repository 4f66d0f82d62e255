#pragma once

#include <chrono>
#include <string>

#include "agent/daemon/daemon_clock.h"

namespace tarnview::agent {

struct FirstReport {
  bool reported = false;
  std::string lastError;  // the daemon's last error seen in the status file, if any
};

// Looks at the daemon's status file in stateDir at once and then every 2 seconds until it says
// a report got through or `limit` has passed. A missing or half-written file is looked at again.
FirstReport waitForFirstReport(std::chrono::nanoseconds limit, DaemonClock& clock,
                               const std::string& stateDir);

}  // namespace tarnview::agent
