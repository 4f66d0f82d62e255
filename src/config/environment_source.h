#pragma once

#include <optional>

#include "config/config.h"
#include "config/env_lookup.h"

namespace tarnview::config {

// The fields the TARNVIEW_* variables set, or nullopt when none of them sets anything.
// Minutes that do not parse as a positive decimal integer are ignored; the exclusion list is
// split at every ";", empty pieces included.
std::optional<Config> configFromEnvironment(const EnvLookup& env);

}  // namespace tarnview::config
