#pragma once

#include <optional>
#include <string>

#include "agent/install/install_options.h"
#include "config/config.h"

namespace tarnview::agent {

// The config.json an install writes: the values given on its command line and, for those not
// given, what the existing file holds, so that changing the group never repoints a device to
// another console; the defaults only where neither has a value.
config::Config installedConfiguration(const installOpts& options,
                                      const std::optional<config::Config>& existing);

// What config.json at path holds; nothing when it is missing, empty or does not decode.
std::optional<config::Config> existingConfiguration(const std::string& path);

}  // namespace tarnview::agent
