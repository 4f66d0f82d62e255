#pragma once

#include <string_view>

#include "base/error.h"

namespace tarnview::platform {

// Writes the bytes to the process's standard error unbuffered, in one call where the system
// allows. UTF-8 text shows correctly on a Windows console whatever its code page.
base::Status writeStandardError(std::string_view bytes);

}  // namespace tarnview::platform
