#pragma once

#include <string>

namespace tarnview::platform {

// name inside the Windows system directory: %SystemRoot% (C:\Windows when unset or empty),
// "System32", name. The file need not exist.
std::string system32(const std::string& name);

}  // namespace tarnview::platform
