#pragma once

#include <string>
#include <string_view>

namespace tarnview::transport {

// A response body fit for an error text: trimmed of white space, every character outside
// printable ASCII (and every byte that is not UTF-8) as "?", at most 160 bytes followed by
// "…" when longer.
std::string snippet(std::string_view body);

}  // namespace tarnview::transport
