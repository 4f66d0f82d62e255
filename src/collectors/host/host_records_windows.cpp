/*
 * Gathers the host's records through Windows calls, without starting a process. The registry's
 * product name and the system version are required, and the first of them to fail ends the
 * function with its error. Firmware identity and console user are optional and fall back to empty
 * strings. The texts are left untrimmed, since platformFactsOf cleans them.
 */
#include "collectors/host/host_records_windows.h"

#include <windows.h>
#include <wtsapi32.h>

#include <string>

#include "collectors/host/smbios_table.h"
#include "platform/windows/ntdll_windows.h"
#include "platform/windows/registry.h"
#include "platform/windows/utf16_windows.h"

namespace tarnview::collectors {
namespace {

// The firmware provider's signature "RSMB", packed with the first letter in the highest byte.
constexpr DWORD kRawSmbios = 'R' << 24 | 'S' << 16 | 'M' << 8 | 'B';
constexpr char kCurrentVersionKey[] = R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion)";

using RtlGetVersionFunction = LONG(NTAPI*)(OSVERSIONINFOW*);

// The true version: GetVersionEx answers what the program's manifest claims to support.
base::Result<OSVERSIONINFOW> systemVersion() {
  // Looked up once, on the first call, and kept for the life of the process.
  static const auto get = platform::ntdllFunction<RtlGetVersionFunction>("RtlGetVersion");
  OSVERSIONINFOW version{};
  // The call reads this size to learn which structure it was given, so it must be set beforehand.
  version.dwOSVersionInfoSize = sizeof(version);
  if (get == nullptr || get(&version) != 0) return base::fail("RtlGetVersion failed");
  return version;
}

SystemIdentity firmwareIdentity() {
  // Asked without a buffer, the call returns the size the table needs, or 0 when there is none to
  // read.
  const UINT size = GetSystemFirmwareTable(kRawSmbios, 0, nullptr, 0);
  if (size == 0) return {};
  std::string table(size, '\0');
  const UINT read = GetSystemFirmwareTable(kRawSmbios, 0, table.data(), size);
  // A result larger than the buffer means the table did not fit and was not copied, so it is
  // treated like a failure.
  if (read == 0 || read > size) return {};
  table.resize(read);
  return systemIdentityFromSmbios(table);
}

std::string consoleUser() {
  const DWORD session = WTSGetActiveConsoleSessionId();
  // This value means that no session is attached to the console at the moment.
  if (session == 0xFFFFFFFF) return "";
  LPWSTR name = nullptr;
  DWORD bytes = 0;
  if (!WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, session, WTSUserName, &name,
                                   &bytes)) {
    return "";
  }
  // The name is converted into a string of its own before the buffer, which the system allocated,
  // is released.
  std::string user = platform::toUtf8(name);
  WTSFreeMemory(name);
  return user;
}

}  // namespace

base::Result<HostRecords> hostRecordsFromSystem() {
  auto key = platform::RegistryKey::open(platform::RegistryRoot::LocalMachine, kCurrentVersionKey,
                                         platform::RegistryAccess::QueryValues);
  if (!key) return base::fail(key.error());
  base::Result<std::string> productName = key->readString("ProductName");
  if (!productName) return base::fail(productName.error());
  base::Result<OSVERSIONINFOW> version = systemVersion();
  if (!version) return base::fail(version.error());

  const SystemIdentity identity = firmwareIdentity();
  // The values follow the order of HostRecords' members. Without firmware data the model is a
  // single space, which platformFactsOf trims to nothing.
  return HostRecords{
      windowsCaption(*productName, version->dwBuildNumber),
      std::to_string(version->dwMajorVersion) + "." + std::to_string(version->dwMinorVersion) +
          "." + std::to_string(version->dwBuildNumber),
      identity.manufacturer + " " + identity.product, identity.serial, consoleUser()};
}

}  // namespace tarnview::collectors
