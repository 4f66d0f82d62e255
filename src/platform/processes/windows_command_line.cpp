#include "platform/processes/windows_command_line.h"

namespace tarnview::platform {

std::string quoteWindowsArgument(std::string_view argument) {
  if (argument.empty()) return "\"\"";
  const bool hasSpace = argument.find_first_of(" \t") != std::string_view::npos;
  const bool hasEscapable = argument.find_first_of("\"\\") != std::string_view::npos;
  if (!hasSpace && !hasEscapable) return std::string(argument);

  std::string quoted;
  if (hasSpace) quoted += '"';
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
    } else {
      // Backslashes before a quote escape it, so each of them and the quote need one more.
      if (c == '"') quoted.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    quoted += c;
  }
  // Trailing backslashes would otherwise escape the closing quote.
  if (hasSpace) quoted.append(backslashes, '\\') += '"';
  return quoted;
}

std::string windowsCommandLine(std::string_view program,
                               const std::vector<std::string>& arguments) {
  std::string line = quoteWindowsArgument(program);
  for (const std::string& argument : arguments) {
    line += ' ';
    line += quoteWindowsArgument(argument);
  }
  return line;
}

}  // namespace tarnview::platform
