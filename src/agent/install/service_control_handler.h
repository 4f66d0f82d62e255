#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/one_shot_event.h"

// What the Windows service does with the service manager's control requests, kept apart from
// the manager itself so that its decisions run anywhere.
namespace tarnview::agent {

// Values as the service manager defines them.
enum : std::uint32_t {
  kServiceStartPending = 2,
  kServiceStopPending = 3,
  kServiceRunning = 4,
  kControlStop = 1,
  kControlInterrogate = 4,
  kControlShutdown = 5,
  kAcceptStopAndShutdown = 5,  // SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN
};

struct ServiceStatusReport {
  std::uint32_t State = 0;
  std::uint32_t ControlsAccepted = 0;
  bool operator==(const ServiceStatusReport&) const = default;
};

struct ServiceControlRequest {
  std::uint32_t Control = 0;
  ServiceStatusReport CurrentStatus;  // what the service last reported, for Interrogate
};

// How long a stop waits for the daemon loop before the service ends without it.
inline constexpr std::chrono::seconds kServiceStopWait{20};

class ServiceChannel {
 public:
  virtual ~ServiceChannel() = default;
  // The next control request, waiting for one; nullopt once the manager sends no more.
  virtual std::optional<ServiceControlRequest> nextRequest() = 0;
  virtual void report(const ServiceStatusReport& status) = 0;
};

struct ServiceExit {
  bool ServiceSpecific = false;
  std::uint32_t Code = 0;
};

// The service's life between start and stop. The daemon runs on a task of its own with the stop
// signal; waitDone waits for the done signal at most the given time (true when it was set).
class handler {
 public:
  using DaemonBody = std::function<void(const base::OneShotEvent& stop)>;
  using DoneWait = std::function<bool(const base::OneShotEvent& done, std::chrono::nanoseconds)>;

  explicit handler(DaemonBody daemon, DoneWait waitDone = waitForDone);

  ServiceExit Execute(ServiceChannel& channel);

 private:
  static bool waitForDone(const base::OneShotEvent& done, std::chrono::nanoseconds limit) {
    return done.waitFor(limit);
  }

  DaemonBody daemon_;
  DoneWait waitDone_;
};

}  // namespace tarnview::agent
