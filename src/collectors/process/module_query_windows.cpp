/*
 * Lists modules by running one PowerShell script for the whole list of processes and parsing the
 * lines it printed.
 */
#include "collectors/process/module_query_windows.h"

#include <algorithm>

#include "collectors/powershell.h"
#include "collectors/process/module_lines.h"
#include "platform/processes/command_runner.h"

namespace tarnview::collectors {
namespace {

constexpr std::chrono::seconds kModuleListDeadline{45};

}  // namespace

base::Result<ModulePaths> modulesFromQuery(const std::vector<int64_t>& pids,
                                           std::chrono::steady_clock::time_point deadline) {
  // The nearer limit wins: with 10 seconds left to the caller the run gets 10, with an hour left
  // it gets 45.
  const platform::CommandResult result =
      platform::run(std::min(deadline, std::chrono::steady_clock::now() + kModuleListDeadline),
                    PowerShellPath(), powerShellArguments(moduleListScript(pids)));
  if (result.error && result.output.empty()) {
    return base::fail(base::Error::wrap("module query", *result.error));
  }
  return parseModuleLines(result.output);
}

}  // namespace tarnview::collectors
