#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarnview::collectors {

// Module file paths by process id.
using ModulePaths = std::map<int64_t, std::vector<std::string>>;

// The modules loaded by the given processes, listed in one go. Processes that have exited or
// cannot be read are left out; an empty map when nothing could be listed.
ModulePaths listModules(const std::vector<int64_t>& pids);

}  // namespace tarnview::collectors
