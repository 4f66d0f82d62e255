#include <windows.h>

#include "platform/files/directory_listing.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {
namespace {

// Unix domain sockets carry this reparse tag; older headers lack the name.
constexpr DWORD kReparseTagAfUnix = 0x80000023;

class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  ~FindHandle() {
    if (valid()) FindClose(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Paths past MAX_PATH need the \\?\ form, which the system takes literally; ours are clean.
std::wstring nativePath(const std::string& path) {
  std::wstring wide = toUtf16(path);
  if (wide.size() < MAX_PATH - 12 || wide.starts_with(L"\\\\?\\")) return wide;
  if (wide.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + wide.substr(2);
  if (wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\') return L"\\\\?\\" + wide;
  return wide;
}

FileKind kindOf(DWORD attributes, DWORD reparseTag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    if (IsReparseTagNameSurrogate(reparseTag)) return FileKind::Link;
    if (reparseTag == kReparseTagAfUnix) return FileKind::Other;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::Directory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return FileKind::Other;
  return FileKind::Regular;
}

int64_t sizeOf(DWORD high, DWORD low) {
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

FileInfo infoOf(const WIN32_FIND_DATAW& data) {
  return FileInfo{kindOf(data.dwFileAttributes, data.dwReserved0),
                  sizeOf(data.nFileSizeHigh, data.nFileSizeLow), data.dwFileAttributes};
}

bool isDotOrDotDot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

}  // namespace

base::Result<FileInfo> statNoFollow(const std::string& path) {
  const std::wstring native = nativePath(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data)) {
    return base::fail(win32Error("lstat " + path, GetLastError()));
  }
  // The reparse tag comes only with a find; a reparse point whose tag cannot be read is
  // taken for a link, so that nothing unknown is followed.
  DWORD tag = IO_REPARSE_TAG_SYMLINK;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    WIN32_FIND_DATAW found{};
    FindHandle find(FindFirstFileW(native.c_str(), &found));
    if (find.valid()) tag = found.dwReserved0;
  }
  return FileInfo{kindOf(data.dwFileAttributes, tag), sizeOf(data.nFileSizeHigh, data.nFileSizeLow),
                  data.dwFileAttributes};
}

base::Result<DirectoryListing> listDirectory(const std::string& path, std::size_t maxEntries) {
  std::string pattern = path;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW data{};
  // Basic information skips the short 8.3 names; large fetches cut the round trips.
  FindHandle find(FindFirstFileExW(nativePath(pattern).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  DirectoryListing listing(maxEntries);
  if (!find.valid()) {
    const DWORD error = GetLastError();
    // A drive root without entries has no "." either, so nothing matches at all.
    if (error == ERROR_FILE_NOT_FOUND) return listing;
    return base::fail(win32Error("open directory " + path, error));
  }
  do {
    if (!isDotOrDotDot(data.cFileName)) listing.add(toUtf8(data.cFileName), infoOf(data), true);
  } while (FindNextFileW(find.get(), &data));
  if (GetLastError() != ERROR_NO_MORE_FILES) listing.markIncomplete();
  return listing;
}

}  // namespace tarnview::platform
