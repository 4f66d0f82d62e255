#include "collectors/process/process_query_windows.h"

#include <string>

#include "collectors/powershell.h"
#include "collectors/process/process_rows.h"
#include "platform/output/process_logger.h"
#include "platform/processes/command_runner.h"

namespace tarnview::collectors {
namespace {

constexpr const char* kProcessQuery =
    "Get-CimInstance Win32_Process | Select-Object "
    "ProcessId,ParentProcessId,Name,ExecutablePath,CommandLine | ConvertTo-Json -Compress";

// Any user can pad command lines until the query passes the runner's allowance; the rows before
// the cut still count, and the log says the list is short.
std::vector<Process> processesFromCutOutput(const std::string& output) {
  std::vector<Process> processes = processesFromCutQueryOutput(output);
  platform::processLogger().log("process list cut: the process query printed more than " +
                                std::to_string(platform::kCommandOutputLimit) +
                                " bytes; kept the first " + std::to_string(processes.size()) +
                                " processes");
  return processes;
}

}  // namespace

base::Result<std::vector<Process>> processesFromQuery() {
  const platform::Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  const platform::CommandResult query =
      platform::run(deadline, PowerShellPath(), powerShellArguments(kProcessQuery));
  if (query.error) return base::fail(base::Error::wrap("process query", *query.error));
  if (query.output.empty()) return base::fail("process query: PowerShell printed nothing");
  if (query.cut) return processesFromCutOutput(query.output);
  return processesFromQueryOutput(query.output);
}

}  // namespace tarnview::collectors
