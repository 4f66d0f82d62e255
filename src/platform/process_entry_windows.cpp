// clang-format off
#include <windows.h>
#include <shellapi.h>  // needs windows.h first
// clang-format on

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/local_memory_windows.h"
#include "platform/process_entry.h"
#include "platform/utf16_windows.h"

namespace tarnview::platform {

// Reads the wide command line, since argv in the process's code page may not hold every character.
// Both paths leave out the program name.
std::vector<std::string> commandArguments(int argc, char** argv) {
  int count = 0;
  const LocalMemory block(CommandLineToArgvW(GetCommandLineW(), &count));
  const auto* wide = static_cast<const LPWSTR*>(block.get());
  if (wide == nullptr) {
    // With argc 0, argv + 1 would lie beyond argv + argc.
    if (argc < 1) return {};
    return {argv + 1, argv + argc};
  }
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(toUtf8(wide[i]));
  return args;
}

void useBinaryStandardStreams() {
  // Text mode would write each \n as \r\n.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace tarnview::platform
