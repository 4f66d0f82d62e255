#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnview::base::json {

// For a JSON array whose text was cut short: the text of its elements up to the last one that
// is whole, closed with "]", so that the whole elements can still be decoded. A text that holds
// the whole array gives that array. Nullopt when the text does not start with an array. The
// elements themselves are not checked; decoding the result does that.
std::optional<std::string> closeCutArray(std::string_view text);

}  // namespace tarnview::base::json
