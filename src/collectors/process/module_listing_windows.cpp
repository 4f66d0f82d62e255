#include <optional>

#include "collectors/interfaces_or_tools.h"
#include "collectors/process/module_listing.h"
#include "collectors/process/module_query_windows.h"
#include "collectors/process/process_modules_windows.h"

namespace tarnview::collectors {
namespace {

// Processes that have ended or cannot be read are passed over; only when none of them can be
// read have the interfaces failed.
base::Result<ModulePaths> modulesFromInterfaces(const std::vector<int64_t>& pids) {
  ModulePaths modules;
  std::optional<base::Error> firstError;
  for (const int64_t pid : pids) {
    base::Result<std::vector<std::string>> paths = processModulePaths(pid);
    if (paths) {
      modules[pid] = std::move(*paths);
    } else if (!firstError) {
      firstError = paths.error();
    }
  }
  if (modules.empty() && firstError) {
    return base::fail(base::Error::wrap("no process could be read", *firstError));
  }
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
