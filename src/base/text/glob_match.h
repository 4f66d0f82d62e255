#pragma once

#include <string_view>

namespace tarnview::base {

enum class GlobMatch { Matched, NotMatched, Malformed };

// Matches one name against a shell pattern: "*" any run of characters other than the
// separator, "?" one such character, "[a-z]" or "[^a-z]" one character of a set or range.
// Letter case counts, and the backslash is never an escape.
GlobMatch matchGlob(std::string_view pattern, std::string_view name, char separator);

// Whether the text holds a wildcard: "*", "?" or "[".
bool hasGlobWildcard(std::string_view text);

}  // namespace tarnview::base
