#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "collectors/process/look_schedule.h"

namespace tarnview::collectors {

// Module file paths by process id.
using ModulePaths = std::map<int64_t, std::vector<std::string>>;

// The distinct module paths kept of one process. Real programs load a few hundred (a Python
// process with CUDA and torch about a thousand); a process can map one file many thousand times
// under other names, and that costs no more than this.
inline constexpr std::size_t kModulesPerProcess = 4096;
// The bytes of module paths kept of one process, and of all processes together: a thousand
// modules of 256 bytes each, and as much as a hundred such processes hold.
inline constexpr std::size_t kModulePathBytesPerProcess = 256 << 10;
inline constexpr std::size_t kModulePathBytes = 32 << 20;

struct ModuleListing {
  ModulePaths modules;
  // How many of the processes, from the front of the list, were looked into before the
  // schedule's time ran out or kModulePathBytes were kept.
  std::size_t lookedInto = 0;
  // The processes whose listing stopped at a bound (kModulesPerProcess,
  // kModulePathBytesPerProcess, the bytes of its map, or its share of the time) before its end,
  // or, on Windows, at a module list leading back into itself or into memory that cannot be read:
  // their first modules are kept.
  std::vector<int64_t> cut;

  bool empty() const { return modules.empty(); }
};

// The modules loaded by the given processes, looked into in list order, each within the share of
// the schedule's time that it is given. Processes that have exited or cannot be read are left
// out of `modules`, and count as looked into.
ModuleListing listModules(const std::vector<int64_t>& pids, LookSchedule& schedule);

}  // namespace tarnview::collectors
