/*
 * Answers both questions from the descriptor under the stream, using isatty and the TIOCGWINSZ
 * window size.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/output/terminal.h"

namespace tarnview::platform {

bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

std::optional<int> terminalColumns(std::FILE* stream) {
  struct winsize size {};
  // A width of 0 means the terminal does not state one.
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return size.ws_col;
}

}  // namespace tarnview::platform
