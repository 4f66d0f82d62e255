#pragma once

#include <functional>
#include <string>

namespace tarnview::config {

// The value of an environment variable, empty when it is unset. Configuration treats unset and
// empty alike; tests hand in their own variables.
using EnvLookup = std::function<std::string(const std::string& name)>;

// The process environment.
EnvLookup processEnv();

}  // namespace tarnview::config
