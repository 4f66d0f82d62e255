/*
 * Asks the Windows handle behind a C stream whether it is a console and how wide its window is.
 */
#include <io.h>
#include <windows.h>

#include "platform/output/console_text_windows.h"
#include "platform/output/terminal.h"

namespace tarnview::platform {
namespace {

// The stream still owns this handle, so callers must not close it.
HANDLE handleOf(std::FILE* stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

}  // namespace

bool isTerminal(std::FILE* stream) {
  const HANDLE handle = handleOf(stream);
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && isConsole(handle);
}

std::optional<int> terminalColumns(std::FILE* stream) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(handleOf(stream), &info)) return std::nullopt;
  // Both edges are inclusive: Left 0 and Right 119 make 120 columns.
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  if (columns <= 0) return std::nullopt;
  return columns;
}

}  // namespace tarnview::platform
