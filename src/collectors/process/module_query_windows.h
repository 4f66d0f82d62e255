#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "collectors/process/module_listing.h"

namespace tarnview::collectors {

// The modules of the processes as a PowerShell script lists them: the tool path, for when the
// system's own interfaces fail. Lines printed before a failure (the deadline, say) still count;
// an error when the script failed without printing any. The script is ended at `deadline`, and
// at most 45 seconds after it starts.
base::Result<ModulePaths> modulesFromQuery(const std::vector<int64_t>& pids,
                                           std::chrono::steady_clock::time_point deadline);

}  // namespace tarnview::collectors
