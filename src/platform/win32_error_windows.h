#pragma once

#include <string_view>

#include "base/error.h"

namespace tarnview::platform {

// "<context>: <the system's text for code>", code being a GetLastError value.
base::Error win32Error(std::string_view context, unsigned long code);

}  // namespace tarnview::platform
