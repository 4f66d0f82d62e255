#pragma once

#include <string>
#include <string_view>

namespace tarnview::base {

// The URL in its canonical form with any password written as "xxxxx", or "<url>" when the
// text does not parse, so that nothing of it, user information included, reaches a log.
std::string redactedUrl(std::string_view text);

}  // namespace tarnview::base
