#pragma once

#include <windows.h>
#include <winternl.h>

#include <cstdint>

#include "base/error.h"
#include "platform/windows/unique_handle_windows.h"

namespace tarnview::collectors {

using NtQueryInformationProcessFunction = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG,
                                                           PULONG);

// NtQueryInformationProcess from ntdll; null where ntdll lacks it.
NtQueryInformationProcessFunction processInformationQuery();

// Why a process was not opened for reading: the system's error code (ERROR_ACCESS_DENIED when
// the process is one whose memory is never read), and whether it had passed the checks, so that
// only its opening for reading failed.
struct MemoryReadFailure {
  unsigned long code = 0;
  bool checked = false;
};

// The process opened for reading its memory (PROCESS_QUERY_LIMITED_INFORMATION and
// PROCESS_VM_READ), unless it is one whose memory is never read: a critical system process or a
// protected one (memory_read_guard.h). It is first opened with limited rights only, to learn its
// image path and protection; that handle stays open until the second is, so that the process id
// cannot pass to another process in between. The only path to PROCESS_VM_READ on another
// process. An error carrying a MemoryReadFailure otherwise.
base::Result<platform::UniqueHandle> openForMemoryReading(std::int64_t pid);

}  // namespace tarnview::collectors
