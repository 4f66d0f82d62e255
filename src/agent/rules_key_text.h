#pragma once

#include <string>

namespace tarnview::agent {

// The rule-signing key this build trusts, for people: its first 16 hexadecimal digits, or what
// kind of build trusts none or the repository's test key.
std::string rulesKeyText();

}  // namespace tarnview::agent
