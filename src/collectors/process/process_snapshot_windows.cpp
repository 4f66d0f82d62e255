/*
 * Lists the running processes through NtQuerySystemInformation and can later reopen a listed one
 * by id. systemProcessList retries with a growing buffer until the list fits, and processSnapshot
 * walks its records into SnapshotProcess values. Each value keeps the creation time, which
 * holdListedProcess compares with that of the process it opens, because Windows may give an ended
 * process's id to a new one.
 */
#include "collectors/process/process_snapshot_windows.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/windows/ntdll_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::collectors {
namespace {

using QuerySystemFunction = NTSTATUS(NTAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
using StatusToErrorFunction = ULONG(NTAPI*)(NTSTATUS);

constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
// Processes come and go between the size asked and the list read; a few tries settle it.
constexpr int kListTries = 8;
// Room for 100,000 processes with their threads; the system refuses far fewer long before.
constexpr ULONG kLargestList = 256u << 20;

// Both overloads give the same count of 100-nanosecond units, so the list's time and that of
// GetProcessTimes can be compared exactly.
std::uint64_t ticksOf(const LARGE_INTEGER& time) {
  return static_cast<std::uint64_t>(time.QuadPart);
}

std::uint64_t ticksOf(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The id and the list's name of the idle process, as the tool help snapshot names it.
std::string imageNameOf(const SYSTEM_PROCESS_INFORMATION& record) {
  if (record.UniqueProcessId == nullptr) return "[System Process]";
  // Length counts bytes, not characters: 22 bytes are the 11 characters of "notepad.exe".
  return platform::toUtf8(
      std::wstring_view(record.ImageName.Buffer, record.ImageName.Length / sizeof(wchar_t)));
}

base::Result<std::vector<std::uint64_t>> systemProcessList() {
  static const auto query =
      platform::ntdllFunction<QuerySystemFunction>("NtQuerySystemInformation");
  static const auto toWin32 =
      platform::ntdllFunction<StatusToErrorFunction>("RtlNtStatusToDosError");
  // Both are checked before the loop because a failed query needs the second to translate its
  // status.
  if (query == nullptr || toWin32 == nullptr) {
    return base::fail("process snapshot: NtQuerySystemInformation is not available");
  }
  ULONG size = 1 << 20;
  for (int attempt = 0; attempt < kListTries && size <= kLargestList; ++attempt) {
    // Whole 8-byte units keep the records aligned.
    std::vector<std::uint64_t> buffer(size / sizeof(std::uint64_t) + 1);
    ULONG needed = 0;
    const NTSTATUS status =
        query(SystemProcessInformation, buffer.data(),
              static_cast<ULONG>(buffer.size() * sizeof(std::uint64_t)), &needed);
    if (NT_SUCCESS(status)) return buffer;
    if (status != kInfoLengthMismatch) {
      return base::fail(platform::win32Error("process snapshot", toWin32(status)));
    }
    // At least doubles, and leaves a quarter over the reported need for processes started
    // meanwhile: from 1 MiB with 3,000,000 bytes needed, the next size is 3,750,000.
    size = std::max(size * 2, needed + (needed / 4));
  }
  return base::fail("process snapshot: the process list kept growing past " + std::to_string(size) +
                    " bytes");
}

}  // namespace

base::Result<std::vector<SnapshotProcess>> processSnapshot() {
  base::Result<std::vector<std::uint64_t>> list = systemProcessList();
  if (!list) return base::fail(list.error());
  std::vector<SnapshotProcess> processes;
  // The records' names point into this buffer, so list must outlive the walk.
  const auto* bytes = reinterpret_cast<const std::byte*>(list->data());
  for (;;) {
    const auto& record = *reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(bytes);
    processes.push_back(
        {static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(record.UniqueProcessId)),
         static_cast<std::int64_t>(
             reinterpret_cast<std::uintptr_t>(record.InheritedFromUniqueProcessId)),
         imageNameOf(record), ticksOf(record.CreateTime)});
    // The step is the record's own offset, not its type's size, since thread records follow each
    // process. The offset counts from the current record and is 0 in the last, which has been
    // stored by then.
    if (record.NextEntryOffset == 0) break;
    bytes += record.NextEntryOffset;
  }
  return processes;
}

platform::UniqueHandle holdListedProcess(const SnapshotProcess& listed) {
  platform::UniqueHandle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(listed.pid)));
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  // An ended process, a refused opening and a reused id all give the same invalid handle. While a
  // returned handle stays open, Windows does not give the id to another process, so the caller can
  // go on using the id.
  if (!process.valid() || !GetProcessTimes(process.get(), &created, &exited, &kernel, &user) ||
      ticksOf(created) != listed.creationTime) {
    return {};
  }
  return process;
}

}  // namespace tarnview::collectors
