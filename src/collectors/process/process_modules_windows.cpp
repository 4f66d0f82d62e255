#include "collectors/process/process_modules_windows.h"

#include <windows.h>
#include <winternl.h>

#include "collectors/process/loader_list.h"
#include "collectors/process/memory_read_guard_windows.h"
#include "collectors/process/module_listing.h"
#include "collectors/process/remote_read_windows.h"
#include "platform/windows/ntdll_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::collectors {
namespace {

// The agent is a 64-bit program: its own loader lists, and every other process's first list,
// have the 64-bit layout.
static_assert(sizeof(void*) == 8);

using RtlNtStatusToDosErrorFunction = ULONG(NTAPI*)(NTSTATUS);

std::string modulesContext(std::int64_t pid) { return "modules of process " + std::to_string(pid); }

base::Error listingError(std::int64_t pid, DWORD code) {
  return platform::win32Error(modulesContext(pid), code).withPayload(ModuleListingFailure{code});
}

DWORD win32Code(NTSTATUS status) {
  static const auto toWin32 =
      platform::ntdllFunction<RtlNtStatusToDosErrorFunction>("RtlNtStatusToDosError");
  return toWin32 != nullptr ? toWin32(status) : ERROR_GEN_FAILURE;
}

}  // namespace

// EnumProcessModulesEx follows the same lists without a bound; a list leading back into itself
// (as a process can make its own, and as Wine's reader then loops on) never ends there.
base::Result<ProcessModules> processModules(std::int64_t pid, const LookSchedule& schedule,
                                            LookSchedule::TimePoint share) {
  base::Result<platform::UniqueHandle> process = openForMemoryReading(pid);
  if (!process) {
    const MemoryReadFailure* failure = process.error().find<MemoryReadFailure>();
    const DWORD code = failure != nullptr ? failure->code : ERROR_GEN_FAILURE;
    return base::fail(base::Error::wrap(modulesContext(pid), process.error())
                          .withPayload(ModuleListingFailure{code}));
  }
  const HANDLE handle = process->get();
  const NtQueryInformationProcessFunction query = processInformationQuery();
  PROCESS_BASIC_INFORMATION basic{};
  const NTSTATUS status = query(handle, ProcessBasicInformation, &basic, sizeof(basic), nullptr);
  if (!NT_SUCCESS(status)) return base::fail(listingError(pid, win32Code(status)));
  const RemoteRead read = processMemoryReader(handle);
  LoaderListWalk walk(kModulesPerProcess, kModulePathBytesPerProcess, schedule, share);
  // A process still starting has no loader data yet: as the system's own listing, that fails.
  if (!walk.walk(read, reinterpret_cast<std::uintptr_t>(basic.PebBaseAddress),
                 PointerWidth::Bits64)) {
    return base::fail(listingError(pid, ERROR_PARTIAL_COPY));
  }
  // A 32-bit process keeps its 32-bit modules in a second list, in its 32-bit block; one not yet
  // set up leaves the first list's paths.
  ULONG_PTR wow64Peb = 0;
  if (NT_SUCCESS(query(handle, ProcessWow64Information, &wow64Peb, sizeof(wow64Peb), nullptr)) &&
      wow64Peb != 0) {
    walk.walk(read, wow64Peb, PointerWidth::Bits32);
  }
  const bool cut = walk.cut();
  return ProcessModules{walk.take(), cut};
}

bool isProcessOwnFailure(const base::Error& error) {
  const ModuleListingFailure* failure = error.find<ModuleListingFailure>();
  return failure != nullptr &&
         (failure->code == ERROR_ACCESS_DENIED || failure->code == ERROR_INVALID_PARAMETER ||
          failure->code == ERROR_PARTIAL_COPY);
}

bool passedReadingChecks(const base::Error& error) {
  const MemoryReadFailure* failure = error.find<MemoryReadFailure>();
  return failure == nullptr || failure->checked;
}

}  // namespace tarnview::collectors
