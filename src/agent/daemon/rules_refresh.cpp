#include "agent/daemon/rules_refresh.h"

#include "agent/redact.h"

namespace tarnview::agent {

void refreshRules(ConsoleLink& console, const PackStore& store, const std::string& stateDir,
                  rules::LoadedPack& inUse, base::Logger& log) {
  base::Result<transport::RulesDownload> download = console.FetchRules();
  if (!download) {
    log.log("rules refresh: " + redactErr(download.error()).text());
    return;
  }
  if (download->version == inUse.pack.Version) return;
  if (base::Status saved = store.save(stateDir, download->pack, download->signature); !saved) {
    log.log("rules rejected: " + redactErr(saved.error()).text());
    return;
  }
  inUse = store.load(stateDir);
  log.log("rule pack updated to " + inUse.pack.Version + " (" +
          std::to_string(inUse.pack.Rules.size()) + " rules, signature verified)");
}

}  // namespace tarnview::agent
