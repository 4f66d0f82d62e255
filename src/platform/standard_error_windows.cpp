/*
 * Writes bytes to the process's standard error by one of two routes: a console gets them converted
 * to UTF-16, any other handle gets them unchanged. Both loops run until nothing is left or a call
 * fails.
 */
#include <windows.h>

#include <algorithm>

#include "platform/standard_error.h"
#include "platform/utf16_windows.h"
#include "platform/win32_error_windows.h"

namespace tarnview::platform {
namespace {

base::Status writeConsole(HANDLE console, std::string_view bytes) {
  std::wstring text = toUtf16(bytes);
  std::wstring_view rest(text);
  while (!rest.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1u << 15));
    if (!WriteConsoleW(console, rest.data(), chunk, &written, nullptr)) {
      return base::fail(win32Error("write standard error", GetLastError()));
    }
    // The call may take less than the chunk, so only what it reports as written is dropped.
    rest.remove_prefix(written);
  }
  return {};
}

base::Status writeHandle(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
      return base::fail(win32Error("write standard error", GetLastError()));
    }
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace

base::Status writeStandardError(std::string_view bytes) {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  // A service has no standard error at all.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return {};
  DWORD consoleMode = 0;
  // GetConsoleMode fails for a file or pipe, which is how a redirected standard error reaches the
  // byte route.
  if (GetConsoleMode(handle, &consoleMode)) return writeConsole(handle, bytes);
  return writeHandle(handle, bytes);
}

}  // namespace tarnview::platform
