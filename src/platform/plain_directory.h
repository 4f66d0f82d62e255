#pragma once

#include <string>

namespace tarnview::platform {

// True when the path itself is a directory: not a link, junction or other reparse point to
// one, and not anything else. Any error gives false.
bool isPlainDirectory(const std::string& path);

}  // namespace tarnview::platform
