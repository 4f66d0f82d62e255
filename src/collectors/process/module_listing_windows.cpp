#include <optional>

#include "collectors/interfaces_or_tools.h"
#include "collectors/process/module_listing.h"
#include "collectors/process/module_query_windows.h"
#include "collectors/process/process_modules_windows.h"

namespace tarnview::collectors {
namespace {

// Processes that have ended, are still starting, are closed to this account or are never read
// are passed over; only when the system itself fails for every process have the interfaces
// failed. `checked` gets the processes that passed the checks for reading memory but could not
// be listed.
base::Result<ModuleListing> modulesFromInterfaces(const std::vector<int64_t>& pids,
                                                  LookSchedule& schedule,
                                                  std::vector<int64_t>& checked) {
  ModuleListing listing;
  std::optional<base::Error> systemError;
  bool anyAnswer = false;
  std::size_t kept = 0;
  for (const int64_t pid : pids) {
    if (kept >= kModulePathBytes) break;
    const std::optional<LookSchedule::TimePoint> share = schedule.nextShare();
    if (!share) break;
    ++listing.lookedInto;
    base::Result<ProcessModules> modules = processModules(pid, schedule, *share);
    if (modules) {
      if (modules->cut) listing.cut.push_back(pid);
      for (const std::string& path : modules->paths) kept += path.size();
      if (!modules->paths.empty()) listing.modules[pid] = std::move(modules->paths);
      anyAnswer = true;
      continue;
    }
    if (passedReadingChecks(modules.error())) checked.push_back(pid);
    if (isProcessOwnFailure(modules.error())) {
      anyAnswer = true;
    } else if (!systemError) {
      systemError = modules.error();
    }
  }
  if (!anyAnswer && systemError) return base::fail(*systemError);
  return listing;
}

// The tool lists the processes in one run, within what is left of the schedule's time: only
// those that passed the checks, since it reads their memory as well. The interfaces looked into
// as many processes as the schedule gave a share.
base::Result<ModuleListing> modulesFromTool(const std::vector<int64_t>& checked,
                                            const LookSchedule& schedule) {
  if (checked.empty()) return ModuleListing{};
  base::Result<ModulePaths> modules = modulesFromQuery(checked, schedule.end());
  if (!modules) return base::fail(modules.error());
  return ModuleListing{std::move(*modules), schedule.started(), {}};
}

}  // namespace

ModuleListing listModules(const std::vector<int64_t>& pids, LookSchedule& schedule) {
  if (pids.empty()) return {};
  std::vector<int64_t> checked;
  return fromInterfacesOrTools<ModuleListing>(
      "module", [&] { return modulesFromInterfaces(pids, schedule, checked); },
      [&] { return modulesFromTool(checked, schedule); });
}

}  // namespace tarnview::collectors
