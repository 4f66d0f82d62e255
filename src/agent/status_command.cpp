#include "agent/status_command.h"

#include "agent/install/service_installer.h"
#include "agent/command_config.h"
#include "agent/rules_key_text.h"
#include "agent/status_file.h"
#include "agent/version.h"
#include "base/text/credential_mask.h"
#include "base/text/terminal_text.h"
#include "platform/files/path.h"
#include "platform/state_protection/state_files.h"
#include "platform/state_protection/state_file_names.h"

namespace tarnview::agent {
namespace {

std::string line(std::string_view label, std::string_view value) {
  constexpr std::size_t kValueColumn = 16;
  std::string text(label);
  text.resize(kValueColumn, ' ');
  return text.append(base::terminalText(value)) + '\n';
}

}  // namespace

std::string statusReport(const config::Config& config, std::string_view serviceState,
                         const std::string& statusFile) {
  std::string text = line("version:", agentVersion) + line("rule key:", rulesKeyText()) +
                     line("state dir:", config.StateDir) +
                     line("config source:", config.Source) +
                     line("server:", base::maskCredentials(config.ServerURL)) +
                     line("group:", config.Group) +
                     line("token set:", config.EnrollmentToken.empty() ? "false" : "true") +
                     line("service:", serviceState);
  base::Result<std::string> status = platform::readStateFile(statusFile);
  if (!status) return text + line("status.json:", "(none yet; daemon has not completed a cycle)");
  return text + "status.json:\n" + *status + '\n';
}

CommandResult cmdStatus(std::span<const std::string>, const CommandStreams& streams) {
  const base::Result<config::Config> loaded = loadCommandConfig();
  if (!loaded) return base::fail(loaded.error());
  const config::Config& cfg = *loaded;
  streams.out << statusReport(cfg, serviceStatus(),
                              platform::joinPath(cfg.StateDir, platform::kStatusFileName))
              << std::flush;
  return 0;
}

}  // namespace tarnview::agent
