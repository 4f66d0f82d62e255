#include "agent/daemon/daemon_environment.h"

#include "agent/logging_setup.h"
#include "agent/version.h"
#include "config/state_dirs.h"
#include "config/token_handoff.h"
#include "platform/output/event_log.h"
#include "platform/output/process_logger.h"
#include "platform/output/standard_error.h"
#include "platform/state_protection/state_dir_security.h"

namespace tarnview::agent {
namespace {

base::Result<std::unique_ptr<ConsoleLink>> connectToConsole(const config::Config& config) {
  base::Result<transport::Client> client = transport::Client::NewWithProxy(
      config.ServerURL, config.StateDir, std::string(agentVersion), config.ProxyURL);
  if (!client) return std::unexpected(client.error());
  return std::make_unique<ClientConsoleLink>(std::move(*client));
}

// Standard error reaches the journal under systemd and the terminal of whoever ran the daemon by
// hand; a Windows service has neither, so its failed starts also go to the event log.
void reportStartFailure(std::string_view message, bool logFile) {
  if (logFile) (void)platform::writeStandardError("tarnview: " + std::string(message) + "\n");
  (void)platform::reportErrorEvent(message);
}

}  // namespace

DaemonEnvironment machineDaemonEnvironment() {
  static SteadyDaemonClock clock;
  static SystemScanner scanner;
  return DaemonEnvironment{
      .log = platform::processLogger(),
      .clock = clock,
      .scanner = scanner,
      .defaultStateDir = [] { return config::defaultStateDir(); },
      .stateDirUsable = platform::stateDirUsable,
      .loadConfig = [] { return config::Load(); },
      .setupLogging = setupLogging,
      .connect = connectToConsole,
      .stashPolicyToken = config::StashPolicyToken,
      .clearEnrollmentToken = config::ClearEnrollmentToken,
      .packs = {},
      .writeStatus = writeStatus,
      .reportStartFailure = reportStartFailure,
  };
}

}  // namespace tarnview::agent
