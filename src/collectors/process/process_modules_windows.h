#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"

namespace tarnview::collectors {

// The full paths of the modules loaded in the process, 32-bit modules of a 32-bit process
// included, in the system's order. A module unloaded while it is listed is left out; an error
// when the process cannot be opened or its module list read.
base::Result<std::vector<std::string>> processModulePaths(std::int64_t pid);

}  // namespace tarnview::collectors
