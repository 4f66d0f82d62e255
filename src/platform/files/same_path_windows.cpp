/*
 * Makes paths absolute through the Win32 API and compares files by volume serial number and file
 * index. Both lookups report failure as a plain value, "" or false.
 */
#include <windows.h>

#include "platform/files/path.h"
#include "platform/files/same_path.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"

namespace tarnview::platform {
namespace {

// Only attributes are read, so no access is asked for and directories open too.
bool fileInformation(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  // Sharing everything lets the open coexist with other users of the file; the backup flag is what
  // permits a directory handle.
  const UniqueHandle file(CreateFileW(toUtf16(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() && GetFileInformationByHandle(file.get(), &info) != 0;
}

}  // namespace

std::string absoluteCleanPath(const std::string& path) {
  if (path.empty()) return "";
  const std::wstring wide = toUtf16(path);
  // With no buffer the call returns the size including the terminator, while the second returns
  // the length without it: for C:\a, 5 and then 4.
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return "";
  std::wstring full(needed, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  // A result of at least the buffer size means the path grew between the calls, as when the
  // working directory changed, and the buffer holds no usable path.
  if (written == 0 || written >= needed) return "";
  full.resize(written);
  return cleanPath(toUtf8(full));
}

bool sameFileOnDisk(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION infoA{}, infoB{};
  if (!fileInformation(a, infoA) || !fileInformation(b, infoB)) return false;
  return infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
         infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
}

}  // namespace tarnview::platform
