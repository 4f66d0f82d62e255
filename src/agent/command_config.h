#pragma once

#include "base/error.h"
#include "config/config.h"

namespace tarnview::agent {

// The merged configuration a command works with; "config: ..." when a source does not decode.
base::Result<config::Config> loadCommandConfig();

}  // namespace tarnview::agent
