#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace tarnview::agent {

// The URL in its canonical form with any password written as "xxxxx", or "<url>" when the
// text does not parse, so that nothing of it, user information included, reaches a log.
std::string redactURL(std::string_view text);

// A new error, without cause, whose text has every white-space-separated word holding both
// "://" and "@" replaced by redactURL of that word stripped of surrounding double quotes, and
// then any password left in a URL that white space broke up masked (base::maskCredentials).
base::Error redactErr(const base::Error& err);

}  // namespace tarnview::agent
