#include "collectors/powershell.h"
#include "collectors/process/process_rows.h"
#include "collectors/process/processes.h"
#include "platform/command_runner.h"

namespace tarnview::collectors {
namespace {

constexpr const char* kProcessQuery =
    "Get-CimInstance Win32_Process | Select-Object "
    "ProcessId,ParentProcessId,Name,ExecutablePath,CommandLine | ConvertTo-Json -Compress";

}  // namespace

std::vector<Process> CollectProcesses() {
  const platform::Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  const platform::CommandResult query =
      platform::run(deadline, PowerShellPath(), powerShellArguments(kProcessQuery));
  if (query.error || query.output.empty()) return {};
  return processesFromQueryOutput(query.output);
}

}  // namespace tarnview::collectors
