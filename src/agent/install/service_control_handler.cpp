#include "agent/install/service_control_handler.h"

#include <memory>
#include <thread>

namespace tarnview::agent {
namespace {

constexpr ServiceStatusReport kStartPending{kServiceStartPending, 0};
constexpr ServiceStatusReport kRunning{kServiceRunning, kAcceptStopAndShutdown};
constexpr ServiceStatusReport kStopPending{kServiceStopPending, 0};

// The daemon task with its two signals. Shared with the thread, so that a loop still running
// when the service gives up on it keeps what it uses.
struct DaemonTask {
  base::OneShotEvent stop;
  base::OneShotEvent done;
};

}  // namespace

handler::handler(DaemonBody daemon, DoneWait waitDone)
    : daemon_(std::move(daemon)), waitDone_(std::move(waitDone)) {}

ServiceExit handler::Execute(ServiceChannel& channel) {
  channel.report(kStartPending);
  auto task = std::make_shared<DaemonTask>();
  std::thread daemon([task, body = daemon_] {
    body(task->stop);
    task->done.set();
  });
  channel.report(kRunning);
  while (std::optional<ServiceControlRequest> request = channel.nextRequest()) {
    if (request->Control == kControlInterrogate) {
      channel.report(request->CurrentStatus);
    } else if (request->Control == kControlStop || request->Control == kControlShutdown) {
      channel.report(kStopPending);
      task->stop.set();
      if (waitDone_(task->done, kServiceStopWait)) {
        daemon.join();
      } else {
        daemon.detach();  // the process ends with the loop unfinished
      }
      return {};
    }
  }
  daemon.detach();
  return {};
}

}  // namespace tarnview::agent
