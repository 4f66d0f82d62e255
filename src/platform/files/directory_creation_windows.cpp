/*
 * Classifies a path by its file attributes and creates one directory per call, with a Win32
 * failure turned into a Status that names the path.
 */
#include <windows.h>

#include "platform/files/directory_creation.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {

PathKind pathKind(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(toUtf16(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory : PathKind::Other;
}

base::Status makeDirectory(const std::string& path, unsigned /*permissions*/) {
  // A path that already exists fails as well, so accepting it is left to the caller.
  if (!CreateDirectoryW(toUtf16(path).c_str(), nullptr)) {
    return base::fail(win32Error("mkdir " + path, GetLastError()));
  }
  return {};
}

}  // namespace tarnview::platform
