/*
 * Reads a variable anew at each lookup, turning absence into empty text.
 */
#include "config/env_lookup.h"

#include "platform/processes/env.h"

namespace tarnview::config {

EnvLookup processEnv() {
  return [](const std::string& name) { return platform::getEnv(name).value_or(""); };
}

}  // namespace tarnview::config
