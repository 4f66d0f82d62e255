#pragma once

#include <string>

#include "base/error.h"

namespace tarnview::platform {

// The computer's DNS host name, without a domain on Windows.
base::Result<std::string> hostName();

}  // namespace tarnview::platform
