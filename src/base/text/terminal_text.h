#pragma once

#include <string>
#include <string_view>

namespace tarnview::base {

// Text for a terminal that a person reads: the runes that mislead a reader
// (unicode::misleadsAReader: controls, line separators, reordering marks) become \x1b or \u202e,
// invalid UTF-8 bytes \xff; everything else, backslashes included, keeps its exact form.
std::string terminalText(std::string_view text);

}  // namespace tarnview::base
