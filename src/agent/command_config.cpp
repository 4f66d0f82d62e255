/*
 * Gives commands the loaded configuration, or the load's error wrapped under "config" in its
 * place.
 */
#include "agent/command_config.h"

#include "config/load.h"

namespace tarnview::agent {

base::Result<config::Config> loadCommandConfig() {
  config::LoadResult loaded = config::Load();
  if (loaded.error) return base::fail(base::Error::wrap("config", *loaded.error));
  return std::move(loaded.config);
}

}  // namespace tarnview::agent
