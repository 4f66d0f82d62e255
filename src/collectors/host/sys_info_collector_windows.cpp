#include "collectors/host/platform_facts.h"
#include "collectors/host/sys_info_collector.h"
#include "collectors/powershell.h"
#include "platform/processes/command_runner.h"

namespace tarnview::collectors {
namespace {

constexpr const char* kHostQuery =
    "$os=Get-CimInstance Win32_OperatingSystem; $cs=Get-CimInstance Win32_ComputerSystem; "
    "$b=Get-CimInstance Win32_BIOS; @{caption=$os.Caption; version=$os.Version; "
    "model=($cs.Manufacturer + ' ' + $cs.Model); serial=$b.SerialNumber; user=$cs.UserName} | "
    "ConvertTo-Json -Compress";

}  // namespace

std::string hostArch() { return "amd64"; }

void platformInfo(std::chrono::steady_clock::time_point deadline, SysInfo& info) {
  const platform::CommandResult query =
      platform::run(deadline, PowerShellPath(), powerShellArguments(kHostQuery));
  if (query.error) return;
  if (const std::optional<PlatformFacts> facts = platformFactsFromQueryOutput(query.output)) {
    applyPlatformFacts(*facts, info);
  }
}

}  // namespace tarnview::collectors
