// clang-format off
#include <windows.h>
#include <shellapi.h>  // needs windows.h first
// clang-format on

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>

#include "base/unicode/utf8_stream_buffer.h"
#include "platform/output/console_text_windows.h"
#include "platform/processes/process_entry.h"
#include "platform/windows/local_memory_windows.h"
#include "platform/windows/utf16_windows.h"

namespace tarnview::platform {
namespace {

// Swaps the stream's buffer for one that hands its pieces to writeConsoleText. A missing handle,
// or one that is not a console, leaves the stream as it was.
void writeToConsoleAsText(std::ostream& stream, DWORD standardHandle, const char* what) {
  const HANDLE console = GetStdHandle(standardHandle);
  if (console == nullptr || console == INVALID_HANDLE_VALUE || !isConsole(console)) return;
  // Never destroyed: the stream is flushed once more as the process exits.
  auto* buffer = new base::Utf8StreamBuffer([console, what](std::string_view piece) {
    return static_cast<bool>(writeConsoleText(console, piece, what));
  });
  // Text still in the old buffer has to go out before the swap, or it could appear after newer
  // text.
  stream.flush();
  stream.rdbuf(buffer);
}

}  // namespace

std::vector<std::string> commandArguments(int argc, char** argv) {
  int count = 0;
  // One allocation holds both the pointers and the strings, so block has to live until the
  // arguments are converted.
  const LocalMemory block(CommandLineToArgvW(GetCommandLineW(), &count));
  const auto* wide = static_cast<const LPWSTR*>(block.get());
  // When the command line cannot be split, argv serves instead, within the limits of the ANSI code
  // page.
  if (wide == nullptr) {
    if (argc < 1) return {};
    return {argv + 1, argv + argc};
  }
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(toUtf8(wide[i]));
  return args;
}

void useBinaryStandardStreams() {
  // The mode belongs to the C runtime's descriptor, so it covers whatever is written through it,
  // by stdio or by std::cout.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void writeConsolesAsText() {
  writeToConsoleAsText(std::cout, STD_OUTPUT_HANDLE, "standard output");
  writeToConsoleAsText(std::cerr, STD_ERROR_HANDLE, "standard error");
}

}  // namespace tarnview::platform
