/*
 * Opens and lists directory entries through an already open directory handle. Opening goes to
 * NtCreateFile, looked up in ntdll at run time, because it accepts a name relative to a handle;
 * its status is translated to a Win32 code before it becomes an error. Listing fetches records a
 * buffer at a time and walks the chain inside each buffer.
 */
#include "platform/windows/native_directory_windows.h"

#include <winternl.h>

#include <utility>
#include <vector>

#include "platform/files/open_file_windows.h"
#include "platform/windows/ntdll_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {
namespace {

// While a handle is open, others may still read, write, rename or delete the entry.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

using NtCreateFileFunction = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES,
                                              PIO_STATUS_BLOCK, PLARGE_INTEGER, ULONG, ULONG, ULONG,
                                              ULONG, PVOID, ULONG);
using RtlNtStatusToDosErrorFunction = ULONG(NTAPI*)(NTSTATUS);

}  // namespace

base::Result<UniqueHandle> openRelative(HANDLE directory, std::wstring_view name,
                                        ACCESS_MASK access, ULONG options,
                                        const std::string& context, ULONG disposition,
                                        ULONG attributes) {
  // Looked up on the first call and kept for the life of the process.
  static const auto create = ntdllFunction<NtCreateFileFunction>("NtCreateFile");
  static const auto toWin32 = ntdllFunction<RtlNtStatusToDosErrorFunction>("RtlNtStatusToDosError");
  if (create == nullptr || toWin32 == nullptr) {
    return base::fail(context + ": NtCreateFile is not available");
  }
  std::wstring wide(name);
  // The lengths are in bytes, not characters: "a.txt" gives 5 * 2 = 10. The structure only points
  // at the text, so `wide` must outlive the call.
  UNICODE_STRING objectName{static_cast<USHORT>(wide.size() * sizeof(wchar_t)),
                            static_cast<USHORT>(wide.size() * sizeof(wchar_t)), wide.data()};
  OBJECT_ATTRIBUTES object{};
  InitializeObjectAttributes(&object, &objectName, OBJ_CASE_INSENSITIVE, directory, nullptr);
  IO_STATUS_BLOCK status{};
  UniqueHandle opened;
  const NTSTATUS result = create(opened.receive(), access, &object, &status, nullptr, attributes,
                                 kShareAll, disposition, options, nullptr, 0);
  // Failing NTSTATUS values are negative; zero and positive ones are successes.
  if (result < 0) return base::fail(fileError(context, toWin32(result)));
  return opened;
}

bool forEachDirectoryRecord(HANDLE directory,
                            const std::function<void(const FILE_FULL_DIR_INFO&)>& visit) {
  // Aligned for the 8-byte fields of the records.
  std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
  // The restart class makes the first read begin at the first entry, wherever an earlier listing
  // on this handle stopped. Later reads must use the plain class, or they would return the first
  // batch again without end.
  FILE_INFO_BY_HANDLE_CLASS kind = FileFullDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(directory, kind, buffer.data(),
                                      static_cast<DWORD>(buffer.size() * sizeof buffer[0]))) {
    kind = FileFullDirectoryInfo;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(bytes);
      // The record lies in the shared buffer, which the next read overwrites, so `visit` must copy
      // what it wants to keep.
      visit(*entry);
      if (entry->NextEntryOffset == 0) break;
      // The offset counts from the current record, not from the start of the buffer; zero marks
      // the last record of this batch.
      bytes += entry->NextEntryOffset;
    }
  }
  const DWORD error = GetLastError();
  // A drive root without entries has no "." either, so nothing matches at all.
  return error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND;
}

}  // namespace tarnview::platform
