#pragma once

#include <string_view>
#include <vector>

namespace tarnview::base {

// The text split at runs of Unicode white space, without empty fields.
std::vector<std::string_view> splitFields(std::string_view text);

}  // namespace tarnview::base
