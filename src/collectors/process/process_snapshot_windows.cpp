#include "collectors/process/process_snapshot_windows.h"

// clang-format off
#include <windows.h>
#include <tlhelp32.h>  // needs windows.h first
// clang-format on

#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::collectors {

base::Result<std::vector<SnapshotProcess>> processSnapshot() {
  platform::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid())
    return base::fail(platform::win32Error("process snapshot", GetLastError()));
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  if (!Process32FirstW(snapshot.get(), &entry)) {
    return base::fail(platform::win32Error("process snapshot", GetLastError()));
  }
  std::vector<SnapshotProcess> processes;
  do {
    processes.push_back(
        {entry.th32ProcessID, entry.th32ParentProcessID, platform::toUtf8(entry.szExeFile)});
  } while (Process32NextW(snapshot.get(), &entry));
  return processes;
}

}  // namespace tarnview::collectors
