#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"

namespace tarnview::collectors {

// Why a process's modules could not be listed, carried by the error: the system's error code.
struct ModuleListingFailure {
  unsigned long code = 0;
};

// The full paths of the modules loaded in the process, 32-bit modules of a 32-bit process
// included, in the system's order. A module unloaded while it is listed is left out; an error,
// carrying a ModuleListingFailure, when the process cannot be opened or its module list read.
base::Result<std::vector<std::string>> processModulePaths(std::int64_t pid);

// Whether the failure is the process's own (access denied, gone, still starting) rather than
// the system's interface failing.
bool isProcessOwnFailure(const base::Error& error);

}  // namespace tarnview::collectors
