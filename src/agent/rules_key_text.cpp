#include "agent/rules_key_text.h"

#include "rules/rule_store.h"

namespace tarnview::agent {

std::string rulesKeyText() {
  const std::string_view key = rules::trustedKeyHex();
  if (key.empty()) return "none (downloaded rule packs are never trusted)";
  const std::string shown(key.substr(0, 16));
  if (rules::trustsTestKey()) return "the repository's test key " + shown + " (not a release build)";
  return shown;
}

}  // namespace tarnview::agent
