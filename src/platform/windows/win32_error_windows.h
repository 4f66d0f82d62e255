#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace tarnview::platform {

// The message text for code, trimmed of its line end, from the message table of the module
// (a handle from GetModuleHandle) or, when module is null, from the system's; empty when there
// is none.
std::string messageText(unsigned long code, void* module = nullptr);

// "<context>: <the system's text for code>", code being a GetLastError value.
base::Error win32Error(std::string_view context, unsigned long code);

}  // namespace tarnview::platform
