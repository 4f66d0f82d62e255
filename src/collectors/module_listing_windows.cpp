#include "collectors/command_runner.h"
#include "collectors/module_lines.h"
#include "collectors/module_listing.h"
#include "collectors/system_paths.h"

namespace tarnview::collectors {
namespace {

constexpr std::chrono::seconds kModuleListDeadline{45};

}  // namespace

ModulePaths listModules(const std::vector<int64_t>& pids) {
  const CommandResult result = run(std::chrono::steady_clock::now() + kModuleListDeadline,
                                   PowerShellPath(), powerShellArguments(moduleListScript(pids)));
  // Lines printed before a failure (the deadline, say) still count.
  if (result.error && result.output.empty()) return {};
  return parseModuleLines(result.output);
}

}  // namespace tarnview::collectors
