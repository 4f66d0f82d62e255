#pragma once

#include <optional>

#include "base/error.h"
#include "config/config.h"
#include "config/env_lookup.h"
#include "config/locations.h"

namespace tarnview::config {

struct LoadResult {
  // Always complete and usable.
  Config config;
  // Set only when a config.json exists, is not blank and cannot be decoded: "<path>: <why>".
  std::optional<base::Error> error;
};

// Defaults, then config.json, then the machine policy, then the TARNVIEW_* variables, each
// overriding the fields it sets; the server URL loses its trailing slashes and the minutes are
// bounded (heartbeat 1 to 1440, full scan from the heartbeat to 10080).
LoadResult Load();
LoadResult loadFrom(const Locations& locations, const EnvLookup& env);

}  // namespace tarnview::config
