#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collectors/process/module_listing.h"

namespace tarnview::collectors {

// The PowerShell script that prints "<pid>|<module file name>" for every module of the given
// processes, passing over processes that are gone or unreadable.
std::string moduleListScript(const std::vector<int64_t>& pids);

// The module paths in the script's output. Lines without a process id before the first "|",
// without a path after it, or repeating a path already listed for that process are left out.
ModulePaths parseModuleLines(std::string_view output);

}  // namespace tarnview::collectors
