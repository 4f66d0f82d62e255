#pragma once

#include <string_view>

#include "base/error.h"

namespace tarnview::platform {

// "<context>: <the system's text for code>", code being an errno value.
base::Error errnoError(std::string_view context, int code);

}  // namespace tarnview::platform
