#pragma once

#include <string_view>
#include <vector>

namespace tarnview::base {

// The text cut at every `separator`; every other character stays in place. An empty text
// gives one empty piece, and a final separator a final empty piece.
std::vector<std::string_view> splitAt(std::string_view text, char separator);

}  // namespace tarnview::base
