#include <optional>

#include "collectors/interfaces_or_tools.h"
#include "collectors/process/module_listing.h"
#include "collectors/process/module_query_windows.h"
#include "collectors/process/process_modules_windows.h"

namespace tarnview::collectors {
namespace {

// Processes that have ended, are still starting or are closed to this account are passed over;
// only when the system itself fails for every process have the interfaces failed.
base::Result<ModulePaths> modulesFromInterfaces(const std::vector<int64_t>& pids) {
  ModulePaths modules;
  std::optional<base::Error> systemError;
  bool anyAnswer = false;
  for (const int64_t pid : pids) {
    base::Result<std::vector<std::string>> paths = processModulePaths(pid);
    if (paths) {
      modules[pid] = std::move(*paths);
      anyAnswer = true;
    } else if (isProcessOwnFailure(paths.error())) {
      anyAnswer = true;
    } else if (!systemError) {
      systemError = paths.error();
    }
  }
  if (!anyAnswer && systemError) return base::fail(*systemError);
  return modules;
}

}  // namespace

ModulePaths listModules(const std::vector<int64_t>& pids) {
  if (pids.empty()) return {};
  return fromInterfacesOrTools<ModulePaths>(
      "module", [&pids] { return modulesFromInterfaces(pids); },
      [&pids] { return modulesFromQuery(pids); });
}

}  // namespace tarnview::collectors
