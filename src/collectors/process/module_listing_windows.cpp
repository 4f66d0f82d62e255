#include <optional>

#include "collectors/interfaces_or_tools.h"
#include "collectors/process/module_listing.h"
#include "collectors/process/module_query_windows.h"
#include "collectors/process/process_modules_windows.h"

namespace tarnview::collectors {
namespace {

// Processes that have ended, are still starting or are closed to this account are passed over;
// only when the system itself fails for every process have the interfaces failed.
base::Result<ModuleListing> modulesFromInterfaces(const std::vector<int64_t>& pids,
                                                  LookSchedule& schedule) {
  ModuleListing listing;
  std::optional<base::Error> systemError;
  bool anyAnswer = false;
  std::size_t kept = 0;
  for (const int64_t pid : pids) {
    if (kept >= kModulePathBytes) break;
    const std::optional<LookSchedule::TimePoint> share = schedule.nextShare();
    if (!share) break;
    ++listing.lookedInto;
    base::Result<std::vector<std::string>> paths = processModulePaths(pid);
    if (paths) {
      if (paths->size() > kModulesPerProcess) {
        paths->resize(kModulesPerProcess);
        listing.cut.push_back(pid);
      }
      for (const std::string& path : *paths) kept += path.size();
      listing.modules[pid] = std::move(*paths);
      anyAnswer = true;
    } else if (isProcessOwnFailure(paths.error())) {
      anyAnswer = true;
    } else if (!systemError) {
      systemError = paths.error();
    }
  }
  if (!anyAnswer && systemError) return base::fail(*systemError);
  return listing;
}

// The tool lists every process in one run, within what is left of the schedule's time.
base::Result<ModuleListing> modulesFromTool(const std::vector<int64_t>& pids,
                                            const LookSchedule& schedule) {
  base::Result<ModulePaths> modules = modulesFromQuery(pids, schedule.end());
  if (!modules) return base::fail(modules.error());
  return ModuleListing{std::move(*modules), pids.size(), {}};
}

}  // namespace

ModuleListing listModules(const std::vector<int64_t>& pids, LookSchedule& schedule) {
  if (pids.empty()) return {};
  return fromInterfacesOrTools<ModuleListing>(
      "module", [&] { return modulesFromInterfaces(pids, schedule); },
      [&] { return modulesFromTool(pids, schedule); });
}

}  // namespace tarnview::collectors
