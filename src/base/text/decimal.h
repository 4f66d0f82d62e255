#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnview::base {

// A decimal integer written as an optional sign and digits, nothing else, within 64 bits.
std::optional<std::int64_t> parseDecimal(std::string_view text);

}  // namespace tarnview::base
