#include "agent/run_command.h"

#include "agent/daemon/daemon_loop.h"
#include "agent/install/service_host.h"
#include "base/one_shot_event.h"
#include "platform/processes/stop_notifications.h"

namespace tarnview::agent {

CommandResult cmdRun(std::span<const std::string>, const CommandStreams&) {
  if (maybeRunService()) return 0;
  base::OneShotEvent stop;
  const platform::StopNotifications notifications(stop);
  runDaemonLoop(stop);
  return 0;
}

}  // namespace tarnview::agent
