#pragma once

#include <string>

#include "config/env_lookup.h"

namespace tarnview::agent {

// The program directory: %ProgramFiles%\Tarnview, C:\Program Files when the variable is empty.
std::string installDir(const config::EnvLookup& env);
std::string installDir();

}  // namespace tarnview::agent
