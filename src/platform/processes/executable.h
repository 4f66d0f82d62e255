#pragma once

#include <string>

#include "base/error.h"

namespace tarnview::platform {

// The absolute path of the running executable.
base::Result<std::string> executablePath();

}  // namespace tarnview::platform
