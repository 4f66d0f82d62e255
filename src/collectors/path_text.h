#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/path.h"

namespace tarnview::collectors {

// The shortest equivalent spelling, worked out on the text alone: repeated separators, "."
// elements and a trailing separator go, ".." removes the element before it. A drive ("C:")
// or share ("\\host\share") at the front is kept as it is.
std::string cleanPath(std::string_view path, platform::PathStyle style);

// `name` inside `dir`, with exactly one separator between them.
std::string joinChild(std::string_view dir, std::string_view name, platform::PathStyle style);

std::size_t countSeparators(std::string_view path, platform::PathStyle style);

bool isSeparator(char c, platform::PathStyle style);

}  // namespace tarnview::collectors
