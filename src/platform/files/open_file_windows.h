#pragma once

#include <windows.h>

#include <string>

#include "base/error.h"
#include "platform/files/open_file.h"

namespace tarnview::platform {

// The access a file is opened with for a mode.
DWORD accessFor(OpenMode mode);
// "<context>: <the system's text>", carrying FileMissing when nothing is at the path (or its
// directory is missing).
base::Error fileError(const std::string& context, DWORD code);

}  // namespace tarnview::platform
