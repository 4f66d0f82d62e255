#include <windows.h>

#include "platform/files/user_file.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kNotRegular =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

// Every reparse point counts as a link here: the open did not follow it, so reading it would
// read the reparse point itself, not a file of the user's.
FileInfo infoOf(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& data) {
  const bool regular =
      GetFileType(handle) == FILE_TYPE_DISK && (data.dwFileAttributes & kNotRegular) == 0;
  const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  const uint64_t index = (static_cast<uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
  return FileInfo{regular ? FileKind::Regular : FileKind::Other, static_cast<int64_t>(size),
                  data.dwFileAttributes, data.dwVolumeSerialNumber, index};
}

}  // namespace

base::Result<UserFile> UserFile::open(const std::string& path, const FileInfo* seen) {
  const HANDLE handle = CreateFileW(toUtf16(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return base::fail(win32Error("open " + path, GetLastError()));
  File file(path, reinterpret_cast<std::intptr_t>(handle));  // closes the handle from here on
  BY_HANDLE_FILE_INFORMATION data{};
  if (!GetFileInformationByHandle(handle, &data)) {
    return base::fail(win32Error("stat " + path, GetLastError()));
  }
  const FileInfo info = infoOf(handle, data);
  if (base::Status verified = verify(path, info, seen); !verified) {
    return base::fail(verified.error());
  }
  return UserFile(std::move(file), info);
}

}  // namespace tarnview::platform
