#include "agent/enroll_command.h"

#include "agent/command_config.h"
#include "agent/version.h"
#include "collectors/host/sys_info_collector.h"
#include "config/token_handoff.h"

namespace tarnview::agent {

transport::Facts enrollInfo(const collectors::SysInfo& sys) {
  return {{"hostname", sys.Hostname},   {"os", sys.OS},         {"os_version", sys.OSVersion},
          {"arch", sys.Arch},           {"serial", sys.Serial}, {"model", sys.Model},
          {"username", sys.ConsoleUser}};
}

CommandResult cmdEnroll(std::span<const std::string>, const CommandStreams& streams) {
  const base::Result<config::Config> loaded = loadCommandConfig();
  if (!loaded) return base::fail(loaded.error());
  const config::Config& cfg = *loaded;

  base::Result<transport::Client> client = transport::Client::NewWithProxy(
      cfg.ServerURL, cfg.StateDir, std::string(agentVersion), cfg.ProxyURL);
  if (!client) return base::fail(base::Error::wrap("identity", client.error()));

  const transport::Facts facts = enrollInfo(collectors::CollectSysInfo());
  if (base::Status enrolled = client->Enroll(cfg.EnrollmentToken, facts); !enrolled) {
    return base::fail(base::Error::wrap("enroll", enrolled.error()));
  }
  config::ClearEnrollmentToken();
  streams.out << "enrolled: " << client->identity->DeviceID << " at " << cfg.ServerURL << '\n'
              << std::flush;
  return 0;
}

}  // namespace tarnview::agent
