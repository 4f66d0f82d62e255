#include "collectors/powershell.h"
#include "collectors/process/module_lines.h"
#include "collectors/process/module_listing.h"
#include "platform/processes/command_runner.h"

namespace tarnview::collectors {
namespace {

constexpr std::chrono::seconds kModuleListDeadline{45};

}  // namespace

ModulePaths listModules(const std::vector<int64_t>& pids) {
  const platform::CommandResult result =
      platform::run(std::chrono::steady_clock::now() + kModuleListDeadline, PowerShellPath(),
                    powerShellArguments(moduleListScript(pids)));
  // Lines printed before a failure (the deadline, say) still count.
  if (result.error && result.output.empty()) return {};
  return parseModuleLines(result.output);
}

}  // namespace tarnview::collectors
