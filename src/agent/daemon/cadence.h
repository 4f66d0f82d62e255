#pragma once

#include <chrono>

#include "agent/daemon/daemon_clock.h"

namespace tarnview::agent {

// When the daemon scans: a fast scan every heartbeat, a full one once the full-scan interval
// has passed since the last full scan ended.
struct Cadence {
  std::chrono::nanoseconds heartbeat{0};
  std::chrono::nanoseconds fullScan{0};
  DaemonClock::TimePoint lastFullScan;

  // The first full scan then comes with the first cycle that starts a heartbeat or more after
  // `now`, so the agent's first report is a quick one.
  static Cadence startingAt(DaemonClock::TimePoint now, std::chrono::nanoseconds heartbeat,
                            std::chrono::nanoseconds fullScan) {
    return {heartbeat, fullScan, now + heartbeat - fullScan};
  }

  bool fullScanDue(std::chrono::nanoseconds sinceLastFullScan) const {
    return sinceLastFullScan >= fullScan;
  }
  // After a re-enrollment the console knows nothing of this device yet.
  void makeNextScanFull(DaemonClock::TimePoint now) { lastFullScan = now - fullScan; }

  // The back-off after a refusal shortens the wait, never lengthens it.
  std::chrono::nanoseconds nextWait(std::chrono::nanoseconds backoff) const {
    return backoff > std::chrono::nanoseconds::zero() && backoff < heartbeat ? backoff : heartbeat;
  }
};

}  // namespace tarnview::agent
