#include "agent/enroll_command.h"

#include "agent/redact.h"
#include "agent/version.h"
#include "collectors/host/sys_info_collector.h"
#include "config/load.h"
#include "config/token_handoff.h"
#include "platform/output/process_logger.h"

namespace tarnview::agent {

transport::Facts enrollInfo(const collectors::SysInfo& sys) {
  return {{"hostname", sys.Hostname},   {"os", sys.OS},         {"os_version", sys.OSVersion},
          {"arch", sys.Arch},           {"serial", sys.Serial}, {"model", sys.Model},
          {"username", sys.ConsoleUser}};
}

int cmdEnroll(std::span<const std::string>, const CommandStreams& streams) {
  base::Logger& log = platform::processLogger();
  const config::LoadResult loaded = config::Load();
  if (loaded.error) log.fatal("config: " + redactErr(*loaded.error).text());
  const config::Config& cfg = loaded.config;

  base::Result<transport::Client> client = transport::Client::NewWithProxy(
      cfg.ServerURL, cfg.StateDir, std::string(agentVersion), cfg.ProxyURL);
  if (!client) log.fatal("identity: " + redactErr(client.error()).text());

  const transport::Facts facts = enrollInfo(collectors::CollectSysInfo());
  if (base::Status enrolled = client->Enroll(cfg.EnrollmentToken, facts); !enrolled) {
    log.fatal("enroll: " + redactErr(enrolled.error()).text());
  }
  config::ClearEnrollmentToken();
  streams.out << "enrolled: " << client->identity->DeviceID << " at " << cfg.ServerURL << '\n'
              << std::flush;
  return 0;
}

}  // namespace tarnview::agent
