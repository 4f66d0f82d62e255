#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files/path.h"

namespace tarnview::collectors {

// What expanding one pattern with wildcards for one home may cost: the entries listed, and the
// paths found. Past either the pattern yields what it found until then, and the log says so.
inline constexpr std::size_t kExpansionEntries = 200000;
inline constexpr std::size_t kExpansionPaths = 10000;

// Turns rule patterns into paths: "~" becomes each home in turn (no separator added), "/"
// becomes "\" on Windows, and a pattern with "*", "?" or "[" becomes the existing paths that
// match it, each directory level in name order. A wildcard level is entered only through
// directories, never through links. Other patterns are kept whether they exist or not. Each
// path comes once, in the order first found.
std::vector<std::string> ExpandPaths(const std::vector<std::string>& patterns,
                                     const std::vector<std::string>& homes);
std::vector<std::string> ExpandPaths(const std::vector<std::string>& patterns,
                                     const std::vector<std::string>& homes,
                                     platform::PathStyle style);

}  // namespace tarnview::collectors
