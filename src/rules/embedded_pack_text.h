#pragma once

#include <string_view>

namespace tarnview::rules {

// The built-in rule pack's JSON text exactly as it appears in src/rules/builtin_pack.json.
std::string_view embeddedPackText();

}  // namespace tarnview::rules
