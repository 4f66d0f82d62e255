#pragma once

#include <string>
#include <string_view>

namespace tarnview::base {

// The text with the password of every "scheme://user:password@" in it written as "xxxxx",
// whether or not the URL around it is valid: broken URLs (a space in the password, a "/" in
// it) are exactly the ones that reach error texts. The user information of a URL is taken to
// run from its "://" to the last "@" before the next "://" or line end, so that a password
// that holds a space, "/" or "@" is masked whole; masking too much there is the safe side.
std::string maskCredentials(std::string_view text);

}  // namespace tarnview::base
