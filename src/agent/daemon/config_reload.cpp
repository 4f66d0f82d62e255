#include "agent/daemon/config_reload.h"

#include "agent/redact.h"

namespace tarnview::agent {

config::Config reloadConfig(const config::Config& current,
                            const std::function<config::LoadResult()>& load, base::Logger& log) {
  config::LoadResult loaded = load();
  if (loaded.error) {
    log.log("config reload failed, keeping previous: " + redactErr(*loaded.error).text());
    return current;
  }
  return std::move(loaded.config);
}

}  // namespace tarnview::agent
