#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "rules/pack.h"

namespace tarnview::rules {

struct LoadedPack {
  rules::Pack pack;
  std::string source;  // "cache" or "embedded"
};

// Checks the signature of the pack text against the rule-signing key compiled into this
// build: "embedded rules public key invalid", "rule pack signature malformed" or
// "rule pack signature invalid".
base::Status Verify(std::string_view packText, std::string_view signature);

// The rule-signing public key this build trusts, as 64 hexadecimal characters; empty when the
// build trusts no downloaded pack.
std::string_view trustedKeyHex();
// True when that key is the repository's test key, whose private half anyone can read.
bool trustsTestKey();

// Verify with the public key given as 64 hexadecimal characters.
base::Status verifyWithKey(std::string_view publicKeyHex, std::string_view packText,
                           std::string_view signature);

// Verifies and parses the pack, then caches it with its signature. Nothing is written when the
// pack is refused.
base::Status Save(const std::string& stateDir, std::string_view packText,
                  std::string_view signature);

// The cached pack when both files are there, the signature verifies and the pack parses; the
// built-in pack otherwise. Never fails and writes no message.
LoadedPack Load(const std::string& stateDir);

}  // namespace tarnview::rules
