#pragma once

#include <map>
#include <string>

#include "config/env_lookup.h"

namespace tarnview::testsupport {

// An environment holding exactly these variables.
inline config::EnvLookup envOf(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const std::string& name) {
    const auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
}

}  // namespace tarnview::testsupport
