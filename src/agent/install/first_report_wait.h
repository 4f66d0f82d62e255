#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "agent/daemon/daemon_clock.h"

namespace tarnview::agent {

struct FirstReport {
  bool reported = false;
  std::string lastError;  // the daemon's last error seen in the status file, if any
};

// What one look at the status file's text tells; nothing when it is not a whole JSON object whose
// members have their types (a file the daemon is still writing).
std::optional<FirstReport> firstReportIn(std::string_view statusText);

// Looks at the daemon's status file in stateDir at once and then every 2 seconds until it says
// a report got through or `limit` has passed. A missing or half-written file is looked at again.
FirstReport waitForFirstReport(std::chrono::nanoseconds limit, DaemonClock& clock,
                               const std::string& stateDir);

}  // namespace tarnview::agent
