#pragma once

#include <string>
#include <vector>

#include "platform/files/path.h"

namespace tarnview::collectors {

// Turns rule patterns into paths: "~" becomes each home in turn (no separator added), "/"
// becomes "\" on Windows, and a pattern with "*", "?" or "[" becomes the existing paths that
// match it, each directory level in name order. Other patterns are kept whether they exist or
// not. Each path comes once, in the order first found.
std::vector<std::string> ExpandPaths(const std::vector<std::string>& patterns,
                                     const std::vector<std::string>& homes);
std::vector<std::string> ExpandPaths(const std::vector<std::string>& patterns,
                                     const std::vector<std::string>& homes,
                                     platform::PathStyle style);

}  // namespace tarnview::collectors
