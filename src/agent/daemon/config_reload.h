#pragma once

#include <functional>

#include "base/logger.h"
#include "config/config.h"
#include "config/load.h"

namespace tarnview::agent {

// The configuration loaded afresh, or `current` with a log line when loading reported an error.
config::Config reloadConfig(const config::Config& current,
                            const std::function<config::LoadResult()>& load, base::Logger& log);

}  // namespace tarnview::agent
