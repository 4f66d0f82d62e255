#pragma once

#include <cstddef>
#include <string_view>

#include "base/error.h"
#include "base/json/json_value.h"

namespace tarnview::base::json {

// Documents nested deeper than this are refused rather than risking the stack.
inline constexpr std::size_t kMaxDepth = 1000;

// Reads one JSON value with optional white space around it; anything after it is an error.
// Invalid UTF-8 and unpaired surrogate escapes inside strings become U+FFFD. Members keep
// their order and repeats (see Value).
Result<Value> parse(std::string_view text);

}  // namespace tarnview::base::json
