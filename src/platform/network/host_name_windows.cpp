#include <windows.h>

#include "platform/network/host_name.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {

base::Result<std::string> hostName() {
  DWORD size = 0;
  GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
  std::wstring name(size, L'\0');
  if (!GetComputerNameExW(ComputerNameDnsHostname, name.data(), &size)) {
    return base::fail(win32Error("GetComputerNameEx", GetLastError()));
  }
  name.resize(size);
  return toUtf8(name);
}

}  // namespace tarnview::platform
