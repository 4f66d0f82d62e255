#pragma once

#include <windows.h>

#include <string_view>

#include "base/error.h"

namespace tarnview::platform {

// True when handle is a console rather than a file or pipe.
bool isConsole(HANDLE handle);

// Writes UTF-8 text to a console as UTF-16, so that it shows whatever the console's code page;
// invalid bytes show as U+FFFD. what names the stream in the error.
base::Status writeConsoleText(HANDLE console, std::string_view utf8, std::string_view what);

}  // namespace tarnview::platform
