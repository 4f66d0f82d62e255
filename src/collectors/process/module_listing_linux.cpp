#include "collectors/process/module_listing.h"
#include "collectors/process/proc_maps.h"
#include "platform/files/whole_file.h"

namespace tarnview::collectors {

// The kernel lists every mapped file of a process; the shared objects are among them.
ModulePaths listModules(const std::vector<int64_t>& pids) {
  ModulePaths modules;
  for (const int64_t pid : pids) {
    const base::Result<std::string> maps =
        platform::readFile("/proc/" + std::to_string(pid) + "/maps");
    if (!maps) continue;
    std::vector<std::string> paths = mappedFilePaths(*maps);
    if (!paths.empty()) modules[pid] = std::move(paths);
  }
  return modules;
}

}  // namespace tarnview::collectors
