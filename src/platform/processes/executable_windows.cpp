#include <windows.h>

#include "platform/processes/executable.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {

base::Result<std::string> executablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return base::fail(win32Error("GetModuleFileName", GetLastError()));
    // A result that fills the buffer has been cut short.
    if (n < path.size()) {
      path.resize(n);
      return toUtf8(path);
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace tarnview::platform
