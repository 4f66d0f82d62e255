/*
 * Implements File over Win32 handles. open() picks access, disposition and flags by mode, wraps
 * the new handle in a File at once, and for the writing modes runs prepareForWriting, which
 * refuses reparse points before it truncates anything. Later reads, writes, flushes and permission
 * changes go through the stored handle until close() gives it up. Errors name the operation and
 * the path; here only a failed CreateFileW in open() goes through fileError and can carry
 * FileMissing.
 */
#include "platform/files/open_file_windows.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {
namespace {

// Readers share delete access so that another process can rename a new file over one they read.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE nativeOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A file for writing is opened as it is, never through a link or junction at its name (a link
// planted there would turn the agent's write into one of the planter's choosing), and emptied
// only once it is known to be no such thing.
DWORD dispositionFor(OpenMode mode) { return mode == OpenMode::Read ? OPEN_EXISTING : OPEN_ALWAYS; }

// Tests the owner-write bit: 0600 & 0200 is nonzero and gives a normal file, 0400 & 0200 is zero
// and gives a read-only one. CreateFileW applies these attributes only to a file it creates.
DWORD flagsFor(OpenMode mode, unsigned permissions) {
  const DWORD attributes =
      (permissions & 0200) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  return mode == OpenMode::Read ? attributes : attributes | FILE_FLAG_OPEN_REPARSE_POINT;
}

// A failed query also answers true, so a file whose attributes cannot be read is refused for
// writing.
bool isReparsePoint(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  return !GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info) ||
         (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

base::Status prepareForWriting(HANDLE handle, OpenMode mode, const std::string& path) {
  if (isReparsePoint(handle)) return base::fail("open " + path + ": a link or reparse point");
  if (mode != OpenMode::Truncate) return {};
  // The zeroed structure asks for an end of file at offset 0, which empties the file.
  FILE_END_OF_FILE_INFO end{};
  if (!SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end)) {
    return base::fail(win32Error("truncate " + path, GetLastError()));
  }
  return {};
}

}  // namespace

DWORD accessFor(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read:
      return GENERIC_READ;
    case OpenMode::Truncate:
      // Reading attributes is requested separately because GENERIC_WRITE does not include it and
      // isReparsePoint needs it.
      return GENERIC_WRITE | FILE_READ_ATTRIBUTES;
    case OpenMode::Append:
      // Without FILE_WRITE_DATA every write is an atomic append at the current end.
      return FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
  }
  return GENERIC_READ;
}

base::Error fileError(const std::string& context, DWORD code) {
  base::Error error = win32Error(context, code);
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
    return std::move(error).withPayload(FileMissing{});
  }
  return error;
}

base::Result<File> File::open(const std::string& path, OpenMode mode, unsigned permissions) {
  const HANDLE handle = CreateFileW(toUtf16(path).c_str(), accessFor(mode), kShareAll, nullptr,
                                    dispositionFor(mode), flagsFor(mode, permissions), nullptr);
  if (handle == INVALID_HANDLE_VALUE) return base::fail(fileError("open " + path, GetLastError()));
  // From here the File owns the handle, so the early return below closes it through the
  // destructor.
  File file(path, reinterpret_cast<std::intptr_t>(handle));
  if (mode != OpenMode::Read) {
    if (base::Status prepared = prepareForWriting(handle, mode, path); !prepared) {
      return base::fail(prepared.error());
    }
  }
  return file;
}

base::Status File::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count. Without the cap, a size of exactly 4 GiB would be cast to 0;
    // with it, 5 GiB goes out as five chunks of at most 1 GiB.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(nativeOf(handle_), bytes.data(), chunk, &written, nullptr)) {
      return base::fail(win32Error("write " + path_, GetLastError()));
    }
    bytes.remove_prefix(written);
  }
  return {};
}

base::Result<std::string> File::readAll() {
  std::string out;
  char buffer[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(nativeOf(handle_), buffer, sizeof buffer, &got, nullptr)) {
      return base::fail(win32Error("read " + path_, GetLastError()));
    }
    // A successful read of zero bytes marks the end of the file.
    if (got == 0) return out;
    out.append(buffer, got);
  }
}

base::Result<std::string> File::readUpTo(std::size_t limit) {
  std::string out(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    // Capped like the chunks in writeAll, since ReadFile's count is 32 bits wide too.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(limit - got, 1u << 30));
    DWORD n = 0;
    if (!ReadFile(nativeOf(handle_), out.data() + got, chunk, &n, nullptr)) {
      return base::fail(win32Error("read " + path_, GetLastError()));
    }
    if (n == 0) break;
    got += n;
  }
  out.resize(got);
  return out;
}

// Needs a handle with the right to write attributes, which both writing modes request and Read
// does not.
base::Status File::setPermissions(unsigned permissions) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(nativeOf(handle_), FileBasicInfo, &info, sizeof info)) {
    return base::fail(win32Error("chmod " + path_, GetLastError()));
  }
  // The information just read is written back with only the attributes edited, so others such as
  // hidden survive. The read-only bit is cleared first, then set again if 0200 is absent.
  info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if ((permissions & 0200) == 0) info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  // FILE_ATTRIBUTE_NORMAL is only valid alone; zero means "no change".
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(nativeOf(handle_), FileBasicInfo, &info, sizeof info)) {
    return base::fail(win32Error("chmod " + path_, GetLastError()));
  }
  return {};
}

base::Status File::sync() {
  if (!FlushFileBuffers(nativeOf(handle_))) {
    return base::fail(win32Error("sync " + path_, GetLastError()));
  }
  return {};
}

base::Status File::close() {
  if (handle_ == kNone) return {};
  // handle_ becomes kNone even if CloseHandle fails, so neither a second call nor the destructor
  // closes the same value again.
  if (!CloseHandle(nativeOf(std::exchange(handle_, kNone)))) {
    return base::fail(win32Error("close " + path_, GetLastError()));
  }
  return {};
}

base::Status renameReplacing(const std::string& from, const std::string& to) {
  // MOVEFILE_COPY_ALLOWED is left out, so a move to another volume fails instead of becoming a
  // copy and a delete.
  if (!MoveFileExW(toUtf16(from).c_str(), toUtf16(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return base::fail(win32Error("rename " + from + " " + to, GetLastError()));
  }
  return {};
}

base::Status removeFile(const std::string& path) {
  if (!DeleteFileW(toUtf16(path).c_str())) {
    return base::fail(win32Error("remove " + path, GetLastError()));
  }
  return {};
}

}  // namespace tarnview::platform
