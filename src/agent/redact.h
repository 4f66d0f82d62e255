#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace tarnview::agent {

// A new error, without cause, whose text has every white-space-separated word holding both
// "://" and "@" replaced by base::redactedUrl of that word stripped of surrounding double quotes, and
// then any password left in a URL that white space broke up masked (base::maskCredentials).
base::Error redactErr(const base::Error& err);

}  // namespace tarnview::agent
