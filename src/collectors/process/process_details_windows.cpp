/*
 * Finds the image path and the command line of a process by its id, with an empty string when they
 * cannot be had. The command line is first asked of the system, which needs only limited query
 * access. Only when that gives no answer is it read from the process's own memory, through its
 * environment block. Each attempt opens its own handle, which is closed when the attempt returns.
 */
#include "collectors/process/process_details_windows.h"

#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "collectors/process/memory_read_guard_windows.h"
#include "collectors/process/process_parameters.h"
#include "collectors/process/remote_read_windows.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"

namespace tarnview::collectors {
namespace {

// Not in the SDK's enumeration; Windows 8.1 and later answer it.
constexpr auto kProcessCommandLineInformation = static_cast<PROCESSINFOCLASS>(60);
// The expected answer to a query made without a buffer; the size needed comes with it.
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
// Long paths reach 32,767 characters.
constexpr DWORD kLongestPath = 32768;

// The offsets commandLineFromParameters reads at are those of the SDK's structures.
static_assert(sizeof(void*) == 8 && offsetof(PEB, ProcessParameters) == kPebProcessParameters &&
              offsetof(RTL_USER_PROCESS_PARAMETERS, CommandLine) == kParametersCommandLine &&
              offsetof(UNICODE_STRING, Buffer) == kUnicodeStringBuffer);

// Callers must test valid(): the process may have ended or be closed to this account.
platform::UniqueHandle openProcess(DWORD access, std::int64_t pid) {
  return platform::UniqueHandle(OpenProcess(access, FALSE, static_cast<DWORD>(pid)));
}

// Asks twice, first for the size and then for the text. nullopt means that the system gave no
// answer, which differs from an empty command line.
std::optional<std::wstring> fromCommandLineClass(std::int64_t pid) {
  const platform::UniqueHandle process = openProcess(PROCESS_QUERY_LIMITED_INFORMATION, pid);
  const auto query = processInformationQuery();
  if (!process.valid() || query == nullptr) return std::nullopt;
  ULONG size = 0;
  if (query(process.get(), kProcessCommandLineInformation, nullptr, 0, &size) !=
          kInfoLengthMismatch ||
      size < sizeof(UNICODE_STRING)) {
    return std::nullopt;
  }
  // Whole 8-byte units keep the UNICODE_STRING at the start aligned.
  std::vector<std::uint64_t> buffer((size + 7) / 8);
  // If the text no longer fits the size learned before, this query fails and the caller falls
  // back.
  if (!NT_SUCCESS(
          query(process.get(), kProcessCommandLineInformation, buffer.data(), size, &size))) {
    return std::nullopt;
  }
  const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
  // Length counts bytes, so 20 means 10 characters. Buffer points into the local buffer, so the
  // text has to be copied out before returning.
  return std::wstring(text->Buffer, text->Length / sizeof(wchar_t));
}

// A 32-bit process on 64-bit Windows has the 64-bit block too. Never for the processes whose
// memory is not read.
std::string fromParametersBlock(std::int64_t pid) {
  const base::Result<platform::UniqueHandle> process = openForMemoryReading(pid);
  if (!process) return "";
  PROCESS_BASIC_INFORMATION basic{};
  if (!NT_SUCCESS(processInformationQuery()(process->get(), ProcessBasicInformation, &basic,
                                            sizeof(basic), nullptr)) ||
      basic.PebBaseAddress == nullptr) {
    return "";
  }
  // The block's address is valid only in the other process, so it is passed on as a number for the
  // reader and not dereferenced here.
  return commandLineFromParameters(processMemoryReader(process->get()),
                                   reinterpret_cast<std::uintptr_t>(basic.PebBaseAddress));
}

}  // namespace

std::string processImagePath(std::int64_t pid) {
  const platform::UniqueHandle process = openProcess(PROCESS_QUERY_LIMITED_INFORMATION, pid);
  if (!process.valid()) return "";
  std::wstring path(kLongestPath, L'\0');
  DWORD size = kLongestPath;
  // size goes in as the room in characters and comes back as the length without the terminating
  // NUL, which the resize then applies. The flag 0 asks for a Win32 path, not a native device
  // path.
  if (!QueryFullProcessImageNameW(process.get(), 0, path.data(), &size)) return "";
  path.resize(size);
  return platform::toUtf8(path);
}

std::string processCommandLine(std::int64_t pid) {
  // An empty command line is still an answer and ends the search; only nullopt leads on to reading
  // memory.
  if (const std::optional<std::wstring> text = fromCommandLineClass(pid)) {
    return platform::toUtf8(*text);
  }
  return fromParametersBlock(pid);
}

}  // namespace tarnview::collectors
