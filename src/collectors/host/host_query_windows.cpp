/*
 * Runs one PowerShell command that prints the host's records as a JSON object and hands the output
 * to the shared decoder.
 */
#include "collectors/host/host_query_windows.h"

#include "collectors/powershell.h"
#include "platform/processes/command_runner.h"

namespace tarnview::collectors {
namespace {

// The keys must stay the names that the decoder in platform_facts.cpp binds. Their order is free,
// since members are found by name. The test repeats this text in full and has to change with it.
constexpr const char* kHostQuery =
    "$os=Get-CimInstance Win32_OperatingSystem; $cs=Get-CimInstance Win32_ComputerSystem; "
    "$b=Get-CimInstance Win32_BIOS; @{caption=$os.Caption; version=$os.Version; "
    "model=($cs.Manufacturer + ' ' + $cs.Model); serial=$b.SerialNumber; user=$cs.UserName} | "
    "ConvertTo-Json -Compress";

}  // namespace

std::optional<PlatformFacts> platformFactsFromQuery(
    std::chrono::steady_clock::time_point deadline) {
  const platform::CommandResult query =
      platform::run(deadline, PowerShellPath(), powerShellArguments(kHostQuery));
  if (query.error) return std::nullopt;
  return platformFactsFromQueryOutput(query.output);
}

}  // namespace tarnview::collectors
