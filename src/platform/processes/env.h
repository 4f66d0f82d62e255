#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace tarnview::platform {

// The variable's value; nullopt when it is not set, an empty text when it is set but empty.
std::optional<std::string> getEnv(const std::string& name);
base::Status setEnv(const std::string& name, const std::string& value);
base::Status unsetEnv(const std::string& name);
// The whole environment of the process as "name=value" entries.
std::vector<std::string> environment();

}  // namespace tarnview::platform
