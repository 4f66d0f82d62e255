#pragma once

#include <cstddef>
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

using ModuleLister = std::function<ModulePaths(const std::vector<int64_t>& pids)>;

// Whether the name is the prefix itself or continues it with "-", ".", "_" or a digit, without
// regard to case: "python" accepts "python3.11" and "python_embed" but not "pythonw".
bool nameHasPrefix(std::string_view name, std::string_view prefix);

// The modules of the first `maxProcesses` processes (in list order) whose names have one of
// the prefixes, every process when there are none; sorted by process id, then by path bytes.
// All selected processes are listed in one call of `lister`.
std::vector<LoadedLib> LoadedLibs(const std::vector<Process>& processes,
                                  const std::vector<std::string>& prefixes,
                                  std::size_t maxProcesses,
                                  const ModuleLister& lister = listModules);

}  // namespace tarnview::collectors
