#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnview::platform {

// One argument quoted so that CommandLineToArgvW and the C runtime give it back unchanged:
// quotes only when it is empty or holds a space or tab, backslashes doubled only where they
// precede a quote.
std::string quoteWindowsArgument(std::string_view argument);

// The program and its arguments as one Windows command line.
std::string windowsCommandLine(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace tarnview::platform
