#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/files/open_file.h"

namespace tarnview::platform {

// The open(2) flags of a mode, O_CLOEXEC aside.
int openFlagsFor(OpenMode mode);
// "<verb> <path>: <the system's text>", carrying FileMissing when nothing is at the path.
base::Error fileError(std::string_view verb, const std::string& path, int code);

}  // namespace tarnview::platform
