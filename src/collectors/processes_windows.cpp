/*
 * Lists the Windows processes by running one PowerShell query, with 40 seconds to finish, and
 * handing its JSON to processesFromQueryOutput.
 */
#include "collectors/command_runner.h"
#include "collectors/process_rows.h"
#include "collectors/processes.h"
#include "collectors/system_paths.h"

namespace tarnview::collectors {
namespace {

constexpr const char* kProcessQuery =
    "Get-CimInstance Win32_Process | Select-Object "
    "ProcessId,ParentProcessId,Name,ExecutablePath,CommandLine | ConvertTo-Json -Compress";

}  // namespace

std::vector<Process> CollectProcesses() {
  const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  const CommandResult query = run(deadline, PowerShellPath(), powerShellArguments(kProcessQuery));
  // Rows printed by a run that failed are dropped too; the caller sees an empty list and no error.
  if (query.error || query.output.empty()) return {};
  return processesFromQueryOutput(query.output);
}

}  // namespace tarnview::collectors
