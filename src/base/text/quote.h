#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

// The texts that values take inside messages.
namespace tarnview::base {

// The text in double quotes, as a Go string literal: `"` and `\` backslashed; \a \b \f \n
// \r \t \v; other controls and unprintable runes as \x7f, \u2028 or \U000e0001; each
// invalid UTF-8 byte as \xff; printable runes as they are.
std::string quote(std::string_view text);

// A value's natural text: "true" or "false"; an error's own text.
std::string_view valueText(bool value);
std::string_view valueText(const Error& error);

}  // namespace tarnview::base
