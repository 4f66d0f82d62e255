/*
 * Tells consoles from other handles and writes text to them in bounded pieces, each starting where
 * the last call stopped.
 */
#include "platform/output/console_text_windows.h"

#include <algorithm>
#include <string>

#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  // GetConsoleMode fails on a file or pipe, and that is the whole test.
  return GetConsoleMode(handle, &mode) != 0;
}

base::Status writeConsoleText(HANDLE console, std::string_view utf8, std::string_view what) {
  const std::wstring text = toUtf16(utf8);
  std::wstring_view rest(text);
  while (!rest.empty()) {
    DWORD written = 0;
    // At most 32768 UTF-16 units go out per call, so 40000 units need at least two.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1u << 15));
    if (!WriteConsoleW(console, rest.data(), chunk, &written, nullptr)) {
      return base::fail(win32Error("write " + std::string(what), GetLastError()));
    }
    rest.remove_prefix(written);
  }
  return {};
}

}  // namespace tarnview::platform
