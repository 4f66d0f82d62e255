#include <windows.h>

#include "platform/network/host_name.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {

// The physical name: on a cluster node the virtual server's name is not this machine's.
base::Result<std::string> hostName() {
  DWORD size = 0;
  GetComputerNameExW(ComputerNamePhysicalDnsHostname, nullptr, &size);
  std::wstring name(size, L'\0');
  if (!GetComputerNameExW(ComputerNamePhysicalDnsHostname, name.data(), &size)) {
    return base::fail(win32Error("GetComputerNameEx", GetLastError()));
  }
  name.resize(size);
  return toUtf8(name);
}

}  // namespace tarnview::platform
