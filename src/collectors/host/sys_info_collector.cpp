/*
 * Fills one SysInfo source by source, so a host name that cannot be read leaves only its own field
 * empty.
 */
#include "collectors/host/sys_info_collector.h"

#include "platform/network/host_name.h"

namespace tarnview::collectors {

SysInfo CollectSysInfo() {
  // Only platformInfo is given this limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  SysInfo info;
  info.OS = TARNVIEW_PLATFORM_NAME;
  info.Arch = hostArch();
  if (auto name = platform::hostName()) info.Hostname = std::move(*name);
  platformInfo(deadline, info);
  info.IPs = localIPs();
  info.Homes = UserHomes();
  return info;
}

}  // namespace tarnview::collectors
