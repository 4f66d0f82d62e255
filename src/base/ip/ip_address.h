#pragma once

#include <string_view>

#include "base/error.h"

namespace tarnview::base {

enum class IPFamily { kV4, kV6 };

// The family of a textual IP address, read strictly: IPv4 as four dotted decimal fields of
// at most 255 without leading zeros; IPv6 as up to eight groups of one to four hexadecimal
// digits with at most one "::", an optional dotted IPv4 tail and an optional non-empty
// "%zone". An IPv4 address mapped into IPv6 counts as IPv6. The error names what is wrong.
Result<IPFamily> ipFamily(std::string_view text);

}  // namespace tarnview::base
