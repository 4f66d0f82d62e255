#pragma once

#include <string_view>
#include <vector>

namespace tarnview::base {

// The text cut at every line feed; other characters, carriage returns included, stay in place.
// An empty text gives one empty line, and a final line feed a final empty line.
std::vector<std::string_view> splitLines(std::string_view text);

}  // namespace tarnview::base
