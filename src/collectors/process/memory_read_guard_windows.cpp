/*
 * Opens a process for reading its memory in two steps: a handle with limited rights serves to
 * learn the image path and the protection level, and only when both pass is a second handle with
 * PROCESS_VM_READ opened and returned. Errors carry a MemoryReadFailure, whose checked flag is
 * true only when that second opening fails.
 */
#include "collectors/process/memory_read_guard_windows.h"

#include <string>

#include "collectors/process/memory_read_guard.h"
#include "platform/windows/ntdll_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::collectors {
namespace {

// Not in the SDK's enumeration; Windows 8.1 and later answer it with one PS_PROTECTION byte.
constexpr auto kProcessProtectionInformation = static_cast<PROCESSINFOCLASS>(61);
constexpr DWORD kLongestPath = 32768;

std::string context(std::int64_t pid) {
  return "reading the memory of process " + std::to_string(pid);
}

base::Error failure(std::int64_t pid, DWORD code, bool checked = false) {
  return platform::win32Error(context(pid), code).withPayload(MemoryReadFailure{code, checked});
}

// A refusal is the guard's own decision, so it gives ERROR_ACCESS_DENIED whatever the reason and
// leaves the detail to the text.
base::Error refusal(std::int64_t pid, const std::string& why) {
  return base::Error(context(pid) + ": refused, " + why)
      .withPayload(MemoryReadFailure{ERROR_ACCESS_DENIED, false});
}

}  // namespace

// Looked up once and then kept, a null result included.
NtQueryInformationProcessFunction processInformationQuery() {
  static const auto query =
      platform::ntdllFunction<NtQueryInformationProcessFunction>("NtQueryInformationProcess");
  return query;
}

base::Result<platform::UniqueHandle> openForMemoryReading(std::int64_t pid) {
  const auto id = static_cast<DWORD>(pid);
  const platform::UniqueHandle limited(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!limited.valid()) return base::fail(failure(pid, GetLastError()));
  // A process whose image path is withheld could be any of them.
  std::wstring path(kLongestPath, L'\0');
  // Goes in as the room in characters and comes back as the path's length without the closing
  // zero, to which the buffer is then cut.
  DWORD size = kLongestPath;
  if (!QueryFullProcessImageNameW(limited.get(), 0, path.data(), &size)) {
    return base::fail(refusal(pid, "its image path is withheld"));
  }
  path.resize(size);
  const std::string image = platform::toUtf8(path);
  if (isCriticalSystemImage(image)) {
    return base::fail(refusal(pid, "it is a critical system process (" + image + ")"));
  }
  const NtQueryInformationProcessFunction query = processInformationQuery();
  // Without the query the protection level cannot be learned, so the process is not opened for
  // reading.
  if (query == nullptr) {
    return base::fail(failure(pid, ERROR_PROC_NOT_FOUND));
  }
  UCHAR protection = 0;
  const NTSTATUS status =
      query(limited.get(), kProcessProtectionInformation, &protection, sizeof(protection), nullptr);
  // NTSTATUS is signed, while the guard compares unsigned codes such as 0xC0000003.
  if (!protectionAllowsReading(static_cast<std::uint32_t>(status), protection)) {
    return base::fail(refusal(pid, "it is protected or its protection is unknown"));
  }
  platform::UniqueHandle reader(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, id));
  if (!reader.valid()) return base::fail(failure(pid, GetLastError(), true));
  return reader;
}

}  // namespace tarnview::collectors
