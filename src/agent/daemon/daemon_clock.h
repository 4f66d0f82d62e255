#pragma once

#include <chrono>

#include "base/one_shot_event.h"

namespace tarnview::agent {

// What the daemon reads time from and waits on; tests supply a clock that never sleeps.
class DaemonClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~DaemonClock() = default;
  virtual TimePoint now() = 0;
  // Waits for the duration or until the stop signal is set; true when the stop signal ended it
  // (at once when it was already set).
  virtual bool waitUnlessStopped(std::chrono::nanoseconds duration,
                                 const base::OneShotEvent& stop) = 0;
};

// The monotonic clock of the machine: cadence arithmetic ignores changes of the wall clock.
class SteadyDaemonClock : public DaemonClock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now(); }
  bool waitUnlessStopped(std::chrono::nanoseconds duration,
                         const base::OneShotEvent& stop) override {
    return stop.waitFor(duration);
  }
};

}  // namespace tarnview::agent
