/*
 * Sends bytes to standard error according to the handle behind it: a console gets converted text
 * through writeConsoleText, a file or pipe gets the bytes unchanged, and a missing handle gets
 * nothing, with success reported.
 */
#include <windows.h>

#include <algorithm>

#include "platform/output/console_text_windows.h"
#include "platform/output/standard_error.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {
namespace {

base::Status writeHandle(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so longer input goes out in pieces of at most 1 GiB.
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
  if (isConsole(handle)) return writeConsoleText(handle, bytes, "standard error");
  return writeHandle(handle, bytes);
}

}  // namespace tarnview::platform
