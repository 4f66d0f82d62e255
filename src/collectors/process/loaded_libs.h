#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "collectors/process/module_listing.h"
#include "collectors/process/process.h"

namespace tarnview::collectors {

// One module loaded into one process.
struct LoadedLib {
  int64_t PID = 0;
  std::string Proc;  // the process's short name
  std::string Path;  // the module's full path as the system reports it

  friend bool operator==(const LoadedLib&, const LoadedLib&) = default;
};

using ModuleLister =
    std::function<ModuleListing(const std::vector<int64_t>& pids, LookSchedule& schedule)>;

// Whether the name is the prefix itself or continues it with "-", ".", "_" or a digit, without
// regard to case: "python" accepts "python3.11" and "python_embed" but not "pythonw".
bool nameHasPrefix(std::string_view name, std::string_view prefix);
// nameHasPrefix for any of the prefixes; false when there are none.
bool nameHasAnyPrefix(std::string_view name, const std::vector<std::string>& prefixes);

// The modules of every process: those whose names have one of the prefixes first, in list order,
// then the others, each within its share of `budget` (LookSchedule). The processes not reached
// are left out, and the log says how many, and which were cut short. Sorted by process id,
// then by path bytes.
std::vector<LoadedLib> LoadedLibs(const std::vector<Process>& processes,
                                  const std::vector<std::string>& prefixes,
                                  std::chrono::nanoseconds budget,
                                  const ModuleLister& lister = listModules,
                                  const SteadyClock& clock = std::chrono::steady_clock::now);

}  // namespace tarnview::collectors
